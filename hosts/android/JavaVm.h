#pragma once
// The Java virtual machine that loaded the library, and the way to reach it from any thread.
//
// The library-load hook stores the handle; every call into Java asks currentEnv() for the
// calling thread's interface pointer. A thread the VM does not know yet (one the engine
// started) is attached on first use and detached again when it ends.

#include <jni.h>

namespace android {

// Internal name of the platform activity class, the one whose static getJavaActivity gives
// the activity object.
inline constexpr const char* kActivityClass = "com/vorlix/lumaret/Ostrelin";

// The VM handle given to the load hook, or null before the library was loaded into a VM.
JavaVM* javaVM();
// Replaces the handle; null forgets it (the library is being unloaded). Also forgets the
// remembered activity class when the VM changes.
void setJavaVM(JavaVM* vm);

// The calling thread's JNI environment, attaching the thread when it is not attached yet;
// null (one log line) without a VM or when attaching fails.
JNIEnv* currentEnv();

// The activity class as a global reference, looked up once and then remembered. The lookup
// uses the class loader of the calling thread, so the first one should happen on a thread
// that came from Java (the load hook or an entry point). Null (one log line, no pending
// exception) when the class cannot be found.
jclass activityClass(JNIEnv* env);
// Remembers `cls` as the activity class, unless one is remembered already.
void rememberActivityClass(JNIEnv* env, jclass cls);

// True when a Java exception was pending: it is cleared with one log line naming `what`, so
// that the next JNI call is allowed and nothing escapes to the Java caller.
bool clearException(JNIEnv* env, const char* what);

}  // namespace android
