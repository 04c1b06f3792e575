#pragma once
// Texts handed to Java. The engine's texts are UTF-8; Java strings are UTF-16. The JNI's own
// NewStringUTF reads "modified UTF-8", which writes characters outside the basic plane as two
// three-byte halves, so a real four-byte sequence (an emoji in a message) would arrive broken.
// These helpers convert by themselves, both ways, and hand Java UTF-16.

#include <jni.h>

#include <string>
#include <string_view>

namespace android {

// UTF-16 of the UTF-8 text. Each ill-formed piece (a stray continuation byte, a cut-off
// sequence, an overlong form, an encoded surrogate, a value above U+10FFFF) becomes one
// U+FFFD, following Unicode's "maximal subpart" rule; NUL bytes are kept.
std::u16string utf16FromUtf8(std::string_view text);

// A new local Java string with the text; null (no pending exception, one log line) when the
// VM cannot make it.
jstring newJavaString(JNIEnv* env, std::string_view text);

// UTF-8 of the UTF-16 text; each unpaired surrogate becomes one U+FFFD.
std::string utf8FromUtf16(std::u16string_view text);

// The text of a Java string; null gives "" (as does a string the VM cannot read, with one
// log line and no pending exception).
std::string stringFromJava(JNIEnv* env, jstring text);

}  // namespace android
