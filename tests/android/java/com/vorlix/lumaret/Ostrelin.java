package com.vorlix.lumaret;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * A stand-in for the platform activity: the natives the platform calls, and the activity
 * methods the native bridge calls back, each recorded in {@link #calls}.
 */
public class Ostrelin {
    static native void nativeInit(int width, int height);
    static native int nativeLaunchCount();
    static native void nativeSocialAnswer(long id, int status, String detail);

    /** What getJavaActivity hands out; tests swap in other objects (or null). */
    static Object activity = new Ostrelin();
    /** Every activity call in order, as "name arguments". */
    static final List<String> calls = new ArrayList<>();
    static int vibrations;
    static Thread lastVibrationThread;
    /** When set, the next vibrate throws (once). */
    static boolean throwOnVibrate;
    /** The request id of the last social call. */
    static long lastSocialId;
    /** When 0 or more, each social call answers at once, on the calling thread, with it. */
    static int answerAtOnce = -1;
    /** When set, the next social call throws (once), after answering at once if asked to. */
    static boolean throwOnSocial;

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

    public void socialLogIn(boolean interactive, long id) {
        social("socialLogIn " + interactive, id);
    }

    public void socialPostOnWall(String heading, String caption, String message, String description,
                                 String badgeIcon, String link, long id) {
        social("socialPostOnWall " + String.join("|", heading, caption, message, description, badgeIcon, link), id);
    }

    public void socialTweet(String message, String picture, long id) {
        social("socialTweet " + message + "|" + picture, id);
    }

    public void socialSendEmail(String subject, String html, String[] recipients, long id) {
        social("socialSendEmail " + subject + "|" + html + "|" + Arrays.toString(recipients), id);
    }

    private static void social(String call, long id) {
        calls.add(call);
        lastSocialId = id;
        if (answerAtOnce >= 0) nativeSocialAnswer(id, answerAtOnce, "at once");
        if (throwOnSocial) {
            throwOnSocial = false;
            throw new IllegalStateException("social plug-in broken");
        }
    }
}
