#include "hosts/android/JavaVm.h"

#include <atomic>
#include <mutex>

#include "engine/base/Log.h"

namespace android {
namespace {

std::atomic<JavaVM*> theVm{nullptr};

std::mutex& classMutex() {
  static std::mutex m;
  return m;
}
jclass theActivityClass = nullptr;  // global reference, guarded by classMutex()
JavaVM* classVm = nullptr;          // the VM that reference belongs to

// A thread attached here must be detached before it ends, or the VM keeps waiting for it at
// shutdown; this thread-local object does that when the thread exits.
struct AttachedThread {
  JavaVM* vm = nullptr;
  ~AttachedThread() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local AttachedThread attached;

}  // namespace

JavaVM* javaVM() { return theVm.load(); }

void setJavaVM(JavaVM* vm) {
  JavaVM* old = theVm.exchange(vm);
  if (old == vm) return;
  std::lock_guard lock(classMutex());
  // Called from the unload hook while the old VM still runs, so its reference can go back.
  JNIEnv* env = nullptr;
  if (theActivityClass && classVm &&
      classVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK && env)
    env->DeleteGlobalRef(theActivityClass);
  theActivityClass = nullptr;
  classVm = nullptr;
}

JNIEnv* currentEnv() {
  JavaVM* vm = theVm.load();
  if (!vm) {
    engine::log("java: no virtual machine; the library was not loaded by one");
    return nullptr;
  }
  JNIEnv* env = nullptr;
  jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
  if (got == JNI_OK) return env;
  if (got != JNI_EDETACHED) {
    engine::log("java: the virtual machine gave no environment (error %d)", int(got));
    return nullptr;
  }
  JavaVMAttachArgs args{};
  args.version = JNI_VERSION_1_4;
  args.name = const_cast<char*>("lumaret-native");
  args.group = nullptr;
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK || !env) {
    engine::log("java: cannot attach this thread to the virtual machine");
    return nullptr;
  }
  attached.vm = vm;
  return env;
}

jclass activityClass(JNIEnv* env) {
  std::lock_guard lock(classMutex());
  JavaVM* vm = theVm.load();
  if (theActivityClass && classVm == vm) return theActivityClass;
  jclass local = env->FindClass(kActivityClass);
  if (!local) {
    env->ExceptionClear();  // NoClassDefFoundError
    engine::log("java: class %s not found", kActivityClass);
    return nullptr;
  }
  theActivityClass = static_cast<jclass>(env->NewGlobalRef(local));
  classVm = vm;
  env->DeleteLocalRef(local);
  if (!theActivityClass) clearException(env, "NewGlobalRef");
  return theActivityClass;
}

void rememberActivityClass(JNIEnv* env, jclass cls) {
  if (!cls) return;
  std::lock_guard lock(classMutex());
  JavaVM* vm = theVm.load();
  if (theActivityClass && classVm == vm) return;
  theActivityClass = static_cast<jclass>(env->NewGlobalRef(cls));
  classVm = theActivityClass ? vm : nullptr;
  if (!theActivityClass) clearException(env, "NewGlobalRef");
}

bool clearException(JNIEnv* env, const char* what) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  engine::log("java: %s raised an exception; cleared", what);
  return true;
}

}  // namespace android
