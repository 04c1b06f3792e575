package com.vorlix.lumaret;

import java.util.List;

/**
 * Runs without the activity class on the class path: loading the library and every bridge
 * request must still succeed quietly, with no exception reaching Java; the social requests
 * answer NotAvailable at the next frame.
 * Arguments: the library's path, the probe library's path. Exit status 1 on any failure.
 */
public final class NoActivityTest {
    private NoActivityTest() {}

    public static void main(String[] args) throws Exception {
        boolean absent = false;
        try {
            Class.forName("com.vorlix.lumaret.Ostrelin");
        } catch (ClassNotFoundException expected) {
            absent = true;
        }
        if (!absent) {
            System.out.println("FAIL the activity class is on the class path");
            System.exit(1);
        }
        boolean ok;
        try {
            System.load(args[0]);
            System.load(args[1]);
            ok = BridgeProbe.bridgeIsJni();
            BridgeProbe.vibrate();
            BridgeProbe.vibrateFromNativeThread();
            BridgeProbe.showWebView(1, 2, 3, 4);
            BridgeProbe.updateWebViewUrl(BridgeProbe.utf8("https://example.org"));
            BridgeProbe.removeWebView();
            ok &= !BridgeProbe.openUrl(BridgeProbe.utf8("https://example.org"));
            BridgeProbe.showMessageBox(BridgeProbe.utf8("t"), BridgeProbe.utf8("m"));
            BridgeProbe.socialLogIn(true);
            BridgeProbe.socialPostOnWall(BridgeProbe.utf8All("h", "c", "m", "d", "b", "l"));
            BridgeProbe.socialTweet(BridgeProbe.utf8("m"), new byte[0]);
            BridgeProbe.socialSendEmail(BridgeProbe.utf8("s"), BridgeProbe.utf8("h"), new byte[0][]);
            ok &= BridgeProbe.takeSocialAnswers().length == 0;
            BridgeProbe.tick();
            ok &= List.of(BridgeProbe.takeSocialAnswers()).equals(List.of(
                "logIn 3 no social plug-in", "postOnWall 3 no social plug-in", "tweet 3 no social plug-in",
                "sendEmail 3 no social plug-in"));
        } catch (Throwable t) {
            System.out.println("FAIL an exception escaped: " + t);
            System.exit(1);
            return;
        }
        System.out.println((ok ? "ok   " : "FAIL ") + "without the activity class every request is skipped, social ones answered NotAvailable");
        if (!ok) System.exit(1);
    }
}
