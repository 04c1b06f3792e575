package com.vorlix.lumaret;

/**
 * Runs without the activity class on the class path: loading the library and every bridge
 * request must still succeed quietly, with no exception reaching Java.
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
        } catch (Throwable t) {
            System.out.println("FAIL an exception escaped: " + t);
            System.exit(1);
            return;
        }
        System.out.println((ok ? "ok   " : "FAIL ") + "without the activity class every request is skipped");
        if (!ok) System.exit(1);
    }
}
