package com.vorlix.lumaret;

import java.util.List;

/**
 * Loads the library into this VM as the platform would, initialises the renderer twice and
 * drives the platform bridge through the probe library.
 * Arguments: the library's path, the probe library's path. Exit status 1 on any failure.
 */
public final class JvmTest {
    private static int failures;

    private JvmTest() {}

    static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    interface Step {
        void run() throws Throwable;
    }

    /** Runs a step that must not let any exception out of the native side. */
    static void quietly(String what, Step step) {
        try {
            step.run();
        } catch (Throwable t) {
            check(false, what + ": an exception escaped: " + t);
        }
    }

    /** The activity calls made by `step`, which are cleared first. */
    static List<String> callsOf(String what, Step step) {
        Ostrelin.calls.clear();
        quietly(what, step);
        return List.copyOf(Ostrelin.calls);
    }

    static void startUp() {
        check(BridgeProbe.bridgeIsJni(), "the load hook installed the JNI bridge");
        check(Ostrelin.nativeLaunchCount() == 0, "nothing launched before the first initialisation");
        quietly("first initialisation", () -> Ostrelin.nativeInit(1280, 800));
        check(Ostrelin.nativeLaunchCount() == 1, "the first initialisation launched the application");
        // A lost drawing context: the renderer is initialised again, the application stays.
        quietly("second initialisation", () -> Ostrelin.nativeInit(1280, 800));
        check(Ostrelin.nativeLaunchCount() == 1, "a second initialisation launched nothing");
    }

    static void vibration() {
        Ostrelin.vibrations = 0;
        quietly("vibrate", BridgeProbe::vibrate);
        check(Ostrelin.vibrations == 1, "vibrate reached the activity");
        check(Ostrelin.lastVibrationThread == Thread.currentThread(), "on the calling Java thread");
        for (int round = 1; round <= 2; round++) {
            quietly("vibrate from a native thread", BridgeProbe::vibrateFromNativeThread);
            check(Ostrelin.vibrations == 1 + round, "vibrate from a native thread, round " + round);
            Thread t = Ostrelin.lastVibrationThread;
            check(t != null && t != Thread.currentThread() && !t.isAlive(),
                  "the native thread was attached, then detached when it ended");
        }
    }

    static void webView() {
        float[][] rects = {
            {10.9f, 20.2f, 300.7f, -0.5f},
            {-10.9f, 0f, Float.NaN, 3e9f},
            {-3e9f, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, 1f},
        };
        String[] expected = {
            "displayWebView 10 20 300 0",
            "displayWebView -10 0 0 2147483647",
            "displayWebView -2147483648 2147483647 -2147483648 1",
        };
        for (int i = 0; i < rects.length; i++) {
            float[] r = rects[i];
            List<String> calls = callsOf("showWebView", () -> BridgeProbe.showWebView(r[0], r[1], r[2], r[3]));
            check(calls.equals(List.of(expected[i])), "web view rectangle " + i + " -> " + calls);
        }
        String address = "https://example.org/zażółć?q=😀";
        List<String> calls = callsOf("updateWebViewUrl", () -> BridgeProbe.updateWebViewUrl(BridgeProbe.utf8(address)));
        check(calls.equals(List.of("updateURL " + address)), "web view address arrives whole: " + calls);
        calls = callsOf("updateWebViewUrl", () -> BridgeProbe.updateWebViewUrl(BridgeProbe.utf8("javascript:alert(1)")));
        check(calls.isEmpty(), "a script address never reaches the web view: " + calls);
        calls = callsOf("removeWebView", BridgeProbe::removeWebView);
        check(calls.equals(List.of("removeWebView")), "removeWebView: " + calls);
    }

    static void openAddresses() {
        String[][] cases = {
            {"HTTPS://example.org/a?b=c", "true"},
            {"file:///tmp/terms.html", "true"},
            {"data:text/html,<b>x</b>", "false"},
            {"", "false"},
            {"https://example.org/\n", "false"},
        };
        for (String[] c : cases) {
            boolean[] opened = new boolean[1];
            List<String> calls = callsOf("openUrl", () -> opened[0] = BridgeProbe.openUrl(BridgeProbe.utf8(c[0])));
            boolean accept = Boolean.parseBoolean(c[1]);
            check(opened[0] == accept && calls.equals(accept ? List.of("openURL " + c[0]) : List.of()),
                  "openUrl \"" + c[0].replace("\n", "\\n") + "\" -> " + opened[0] + " " + calls);
        }
    }

    static void messageBoxes() {
        String text = "Zażółć gęślą jaźń 😀";
        List<String> calls = callsOf("showMessageBox",
            () -> BridgeProbe.showMessageBox(BridgeProbe.utf8("Uwaga"), BridgeProbe.utf8(text)));
        check(calls.equals(List.of("showMessageBox Uwaga|" + text)), "message box texts arrive whole: " + calls);
        calls = callsOf("showMessageBox",
            () -> BridgeProbe.showMessageBox(new byte[] {'a', (byte) 0xff, 'b'}, new byte[] {'x', 0, 'y'}));
        check(calls.equals(List.of("showMessageBox a\uFFFDb|x\u0000y")),
              "a broken byte becomes U+FFFD, a NUL stays: " + calls);
    }

    /** The social answers the next frame delivers; none may arrive before it. */
    static List<String> answersAtNextTick(String what) {
        String[] early = BridgeProbe.takeSocialAnswers();
        check(early.length == 0, what + ": nothing answered before the next tick " + List.of(early));
        BridgeProbe.tick();
        return List.of(BridgeProbe.takeSocialAnswers());
    }

    static void socialRequests() throws InterruptedException {
        String polish = "Zażółć gęślą jaźń 😀";
        String[] post = {"Nagłówek", "Podpis", polish, "Opis", "https://lumaret.example/badge.png",
                         "https://lumaret.example/app?x=1&y=2"};
        Object[][] cases = {
            {"logIn", (Step) () -> BridgeProbe.socialLogIn(true), "socialLogIn true"},
            {"postOnWall", (Step) () -> BridgeProbe.socialPostOnWall(BridgeProbe.utf8All(post)),
             "socialPostOnWall " + String.join("|", post)},
            {"tweet", (Step) () -> BridgeProbe.socialTweet(BridgeProbe.utf8(polish), BridgeProbe.utf8("/data/zdjęcie.png")),
             "socialTweet " + polish + "|/data/zdjęcie.png"},
            // No picture is Java's null, not an empty path.
            {"tweet", (Step) () -> BridgeProbe.socialTweet(BridgeProbe.utf8("bez"), new byte[0]), "socialTweet bez|null"},
            {"sendEmail", (Step) () -> BridgeProbe.socialSendEmail(BridgeProbe.utf8("Temat"), BridgeProbe.utf8("<p>Treść</p>"),
                                                                   new byte[0][]),
             "socialSendEmail Temat|<p>Treść</p>|[]"},
            {"sendEmail", (Step) () -> BridgeProbe.socialSendEmail(BridgeProbe.utf8("T"), BridgeProbe.utf8(""),
                                                                   BridgeProbe.utf8All("a@lumaret.example", "b@lumaret.example")),
             "socialSendEmail T||[a@lumaret.example, b@lumaret.example]"},
        };
        long[] ids = new long[cases.length];
        for (int i = 0; i < cases.length; i++) {
            List<String> calls = callsOf((String) cases[i][0], (Step) cases[i][1]);
            check(calls.equals(List.of((String) cases[i][2])), "social request reaches the activity whole: " + calls);
            ids[i] = Ostrelin.lastSocialId;
            for (int j = 0; j < i; j++) check(ids[j] != ids[i], "request " + i + " has an id of its own");
        }
        check(answersAtNextTick("unanswered requests").isEmpty(), "no answer before the activity gives one");

        // Java answers from a thread of its own, out of order; the callbacks run at the next tick.
        Thread other = new Thread(() -> {
            Ostrelin.nativeSocialAnswer(ids[1], 2, "sieć");
            Ostrelin.nativeSocialAnswer(ids[0], 0, polish);
            Ostrelin.nativeSocialAnswer(ids[2], 1, null);
            Ostrelin.nativeSocialAnswer(ids[3], 77, "?");
        });
        other.start();
        other.join();
        List<String> answers = answersAtNextTick("answers from another Java thread");
        check(answers.equals(List.of("postOnWall 2 sieć", "logIn 0 " + polish, "tweet 1 ", "tweet 2 ?")),
              "answers arrive in order, a null detail empty, an unknown status Failed: " + answers);

        // Answered, never sent, and negative ids are dropped; the other requests still wait.
        Ostrelin.nativeSocialAnswer(ids[1], 0, "again");
        Ostrelin.nativeSocialAnswer(ids[ids.length - 1] + 1000, 0, "unknown");
        Ostrelin.nativeSocialAnswer(-1, 0, "negative");
        check(answersAtNextTick("repeated and unknown ids").isEmpty(), "repeated and unknown ids are ignored");
        Ostrelin.nativeSocialAnswer(ids[5], 3, "");
        Ostrelin.nativeSocialAnswer(ids[4], 0, "wysłano");
        answers = answersAtNextTick("the last two answers");
        check(answers.equals(List.of("sendEmail 3 ", "sendEmail 0 wysłano")), "the waiting requests answered: " + answers);

        // An activity that answers inside the call: still at the next tick, never inside.
        Ostrelin.answerAtOnce = 0;
        quietly("logIn answered at once", () -> BridgeProbe.socialLogIn(false));
        Ostrelin.answerAtOnce = -1;
        answers = answersAtNextTick("an answer given inside the call");
        check(answers.equals(List.of("logIn 0 at once")), "an answer given inside the call: " + answers);

        // A method that throws answers Failed, unless it answered first; that answer stands.
        Ostrelin.throwOnSocial = true;
        quietly("tweet that throws", () -> BridgeProbe.socialTweet(BridgeProbe.utf8("x"), new byte[0]));
        answers = answersAtNextTick("a throwing tweet");
        check(answers.size() == 1 && answers.get(0).startsWith("tweet 2 "), "a throwing tweet answers Failed: " + answers);
        long thrown = Ostrelin.lastSocialId;
        Ostrelin.answerAtOnce = 1;
        Ostrelin.throwOnSocial = true;
        quietly("e-mail that answers, then throws",
                () -> BridgeProbe.socialSendEmail(BridgeProbe.utf8("s"), BridgeProbe.utf8("h"), new byte[0][]));
        Ostrelin.answerAtOnce = -1;
        answers = answersAtNextTick("an answer, then a throw");
        check(answers.equals(List.of("sendEmail 1 at once")), "the answer given before a throw stands: " + answers);
        Ostrelin.nativeSocialAnswer(thrown, 0, "late");
        check(answersAtNextTick("a late answer").isEmpty(), "a request answered Failed takes no later answer");
    }

    /** The first word of each call. */
    static List<String> names(List<String> calls) {
        return calls.stream().map(c -> c.split(" ", 2)[0]).toList();
    }

    /** "GoToInfo" and back, as the application does them on a device: frame by frame. */
    static void infoPage() {
        BridgeProbe.ticks(180);  // the launch's fade to the home screen
        int below = BridgeProbe.sceneCount();
        boolean[] isCommand = new boolean[1];
        List<String> shown = callsOf("GoToInfo", () -> {
            isCommand[0] = BridgeProbe.runCommand(BridgeProbe.utf8("GoToInfo"));
            BridgeProbe.ticks(60);
        });
        check(isCommand[0] && BridgeProbe.sceneCount() == below + 1, "GoToInfo pushes its page");
        check(names(shown).equals(List.of("removeWebView", "displayWebView", "updateURL")),
              "GoToInfo: removeWebView, displayWebView, updateURL: " + shown);
        // A 1280 x 800 tablet's "info" page: 0.3 W, 0.15 H, 0.7 W x 0.6 H.
        check(shown.size() == 3 && shown.get(1).equals("displayWebView 384 120 896 480"),
              "the web view's rectangle in screen pixels: " + shown);
        String address = shown.size() == 3 ? shown.get(2).substring("updateURL ".length()) : "";
        check(address.startsWith("https://") || address.startsWith("file:///"), "the page's address: " + address);

        List<String> back = callsOf("back", () -> {
            BridgeProbe.back();
            BridgeProbe.ticks(60);
        });
        check(!back.isEmpty() && back.stream().allMatch(c -> c.equals("removeWebView")),
              "back removes the web view and shows none: " + back);
        check(BridgeProbe.sceneCount() == below, "back leaves the page");
    }

    static void applicationVibration() {
        List<String> calls = callsOf("Vibrate::vibrate", BridgeProbe::applicationVibrate);
        check(calls.equals(List.of("vibrate")), "Vibrate::vibrate reaches the activity: " + calls);
    }

    /** The three share commands through the application. */
    static void shares() {
        List<String> facebook = callsOf("ShareFacebook", () -> BridgeProbe.runCommand(BridgeProbe.utf8("ShareFacebook")));
        check(names(facebook).equals(List.of("socialLogIn", "socialPostOnWall", "showMessageBox"))
                  && facebook.get(0).equals("socialLogIn true")
                  && facebook.get(2).equals("showMessageBox Partagé sur Facebook.|Merci beaucoup !"),
              "ShareFacebook: log-in, the post, then the thank-you box: " + facebook);
        List<String> twitter = callsOf("ShareTwitter", () -> BridgeProbe.runCommand(BridgeProbe.utf8("ShareTwitter")));
        check(names(twitter).equals(List.of("socialTweet")), "ShareTwitter: a tweet: " + twitter);
        List<String> mail = callsOf("ShareMail", () -> BridgeProbe.runCommand(BridgeProbe.utf8("ShareMail")));
        check(names(mail).equals(List.of("socialSendEmail")) && mail.get(0).endsWith("|[]"),
              "ShareMail: an e-mail to nobody in particular: " + mail);
        // Whatever the share page does with the answers, they come at a tick and nothing breaks.
        long last = Ostrelin.lastSocialId;
        for (long id = last - 3; id <= last; id++) Ostrelin.nativeSocialAnswer(id, 2, "test");
        BridgeProbe.ticks(2);
        BridgeProbe.takeSocialAnswers();
    }

    /** Every request against an activity that cannot serve it: nothing recorded, nothing thrown. */
    static void failures() {
        Ostrelin.throwOnVibrate = true;
        Ostrelin.vibrations = 0;
        quietly("vibrate that throws", BridgeProbe::vibrate);
        check(Ostrelin.vibrations == 0, "a throwing vibrate is cleared and skipped");
        quietly("vibrate after a throw", BridgeProbe::vibrate);
        check(Ostrelin.vibrations == 1, "the next vibrate works");

        Object[] activities = {new Object(), null};
        String[] names = {"an activity without the methods", "no activity"};
        Object real = Ostrelin.activity;
        for (int i = 0; i < activities.length; i++) {
            Ostrelin.activity = activities[i];
            boolean[] opened = {true};
            List<String> calls = callsOf(names[i], () -> {
                BridgeProbe.vibrate();
                BridgeProbe.vibrateFromNativeThread();
                BridgeProbe.showWebView(1, 2, 3, 4);
                BridgeProbe.updateWebViewUrl(BridgeProbe.utf8("https://example.org"));
                BridgeProbe.removeWebView();
                opened[0] = BridgeProbe.openUrl(BridgeProbe.utf8("https://example.org"));
                BridgeProbe.showMessageBox(BridgeProbe.utf8("t"), BridgeProbe.utf8("m"));
                BridgeProbe.socialLogIn(true);
                BridgeProbe.socialPostOnWall(BridgeProbe.utf8All("h", "c", "m", "d", "b", "l"));
                BridgeProbe.socialTweet(BridgeProbe.utf8("m"), BridgeProbe.utf8("p"));
                BridgeProbe.socialSendEmail(BridgeProbe.utf8("s"), BridgeProbe.utf8("h"), new byte[0][]);
            });
            check(calls.isEmpty() && !opened[0], names[i] + ": every request skipped");
            List<String> answers = answersAtNextTick(names[i]);
            check(answers.equals(List.of("logIn 3 no social plug-in", "postOnWall 3 no social plug-in",
                                         "tweet 3 no social plug-in", "sendEmail 3 no social plug-in")),
                  names[i] + ": every social request answers NotAvailable: " + answers);
        }
        Ostrelin.activity = real;
        List<String> calls = callsOf("vibrate after the activity came back", BridgeProbe::vibrate);
        check(calls.equals(List.of("vibrate")), "the bridge finds the activity again");
    }

    public static void main(String[] args) {
        if (args.length != 2) {
            System.err.println("usage: JvmTest <liblumaret.so> <probe library>");
            System.exit(2);
        }
        System.load(args[0]);
        System.load(args[1]);
        startUp();
        vibration();
        webView();
        openAddresses();
        messageBoxes();
        quietly("social requests", JvmTest::socialRequests);
        quietly("the info page", JvmTest::infoPage);
        quietly("shares", JvmTest::shares);
        applicationVibration();
        failures();
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        // Returning (no System.exit) makes the VM wait for every thread still attached, so a
        // native thread that was never detached would hang here; the test's timeout catches it.
        System.out.println("all checks passed");
    }
}
