#!/bin/sh
# Runs one JVM test headless, with HOME and XDG_DATA_HOME in a fresh temporary folder that is
# removed afterwards, and JNI checking on: a warning from the checker fails the test too.
# Usage: run_jvm_test.sh <java> <class path> <main class> <library> <probe library>
set -u
java=$1 classpath=$2 main=$3 library=$4 probe=$5

work=$(mktemp -d /tmp/lumaret-jvm-XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/data"
HOME=$work/home XDG_DATA_HOME=$work/data "$java" -Xcheck:jni -Djava.awt.headless=true \
  -cp "$classpath" "$main" "$library" "$probe" >"$work/out.txt" 2>&1
status=$?
cat "$work/out.txt"
if [ "$status" -ne 0 ]; then
  echo "the JVM test failed (exit status $status)"
  exit 1
fi
if grep -q "WARNING in native method" "$work/out.txt"; then
  echo "the JNI checker warned about a native call"
  exit 1
fi
exit 0
