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
            });
            check(calls.isEmpty() && !opened[0], names[i] + ": every request skipped");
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
