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

    // The social plug-in; each answer is recorded for takeSocialAnswers.
    static native void socialLogIn(boolean interactive);
    /** heading, caption, message, description, badge icon address, link address */
    static native void socialPostOnWall(byte[][] texts);
    static native void socialTweet(byte[] message, byte[] picture);
    static native void socialSendEmail(byte[] subject, byte[] html, byte[][] recipients);
    /** The answers delivered since the last call, as "operation status detail", oldest first. */
    static native String[] takeSocialAnswers();

    // The application.
    /** One frame (1/60 s) of the main loop. */
    static native void tick();
    /** Runs a press command as a bound button would; false for a name that is no command. */
    static native boolean runCommand(byte[] name);
    static native int sceneCount();
    /** The application's own vibration (Vibrate::vibrate). */
    static native void applicationVibrate();
    /** The device's back key. */
    static native void back();

    static byte[] utf8(String text) {
        return text.getBytes(StandardCharsets.UTF_8);
    }

    static byte[][] utf8All(String... texts) {
        byte[][] out = new byte[texts.length][];
        for (int i = 0; i < texts.length; i++) out[i] = utf8(texts[i]);
        return out;
    }

    static void ticks(int frames) {
        for (int i = 0; i < frames; i++) tick();
    }
}
