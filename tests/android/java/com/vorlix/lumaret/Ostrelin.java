package com.vorlix.lumaret;

import java.util.ArrayList;
import java.util.List;

/**
 * A stand-in for the platform activity: the natives the platform calls, and the activity
 * methods the native bridge calls back, each recorded in {@link #calls}.
 */
public class Ostrelin {
    static native void nativeInit(int width, int height);
    static native int nativeLaunchCount();

    /** What getJavaActivity hands out; tests swap in other objects (or null). */
    static Object activity = new Ostrelin();
    /** Every activity call in order, as "name arguments". */
    static final List<String> calls = new ArrayList<>();
    static int vibrations;
    static Thread lastVibrationThread;
    /** When set, the next vibrate throws (once). */
    static boolean throwOnVibrate;

    public static Object getJavaActivity() {
        return activity;
    }

    public void vibrate() {
        if (throwOnVibrate) {
            throwOnVibrate = false;
            throw new IllegalStateException("vibrator broken");
        }
        vibrations++;
        lastVibrationThread = Thread.currentThread();
        calls.add("vibrate");
    }

    public void displayWebView(int x, int y, int width, int height) {
        calls.add("displayWebView " + x + " " + y + " " + width + " " + height);
    }

    public void updateURL(String address) {
        calls.add("updateURL " + address);
    }

    public void removeWebView() {
        calls.add("removeWebView");
    }

    public void openURL(String address) {
        calls.add("openURL " + address);
    }

    public void showMessageBox(String title, String text) {
        calls.add("showMessageBox " + title + "|" + text);
    }
}
