package com.vorlix.lumaret;

import java.nio.charset.StandardCharsets;

/**
 * Natives of the probe library: each calls the process's platform bridge, the one the main
 * library installed when it was loaded. Texts travel as UTF-8 bytes so that the tests can
 * also send bytes that are not valid UTF-8.
 */
final class BridgeProbe {
    private BridgeProbe() {}

    static native boolean bridgeIsJni();
    static native void vibrate();
    /** Vibrates from a native thread the VM does not know, and waits for it to end. */
    static native void vibrateFromNativeThread();
    static native void showWebView(float x, float y, float width, float height);
    static native void updateWebViewUrl(byte[] address);
    static native void removeWebView();
    static native boolean openUrl(byte[] address);
    static native void showMessageBox(byte[] title, byte[] text);

    static byte[] utf8(String text) {
        return text.getBytes(StandardCharsets.UTF_8);
    }
}
