#!/bin/sh
# Runs a Windows program under Wine: wine-run.sh DEFAULT_PREFIX PROGRAM [ARGS...]
# CTest and GoogleTest's test discovery (at test time) call it as the cross-compiling emulator.
# The prefix is $WINEPREFIX when set, else DEFAULT_PREFIX (the build folder's own). A missing
# prefix is made here (about 700 MB, 10 s), once, under a lock: tests run two at a time, and two
# Wine sessions setting up one prefix at once break it.
WINEPREFIX=${WINEPREFIX:-$1}
shift
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
ready="$WINEPREFIX/.korvel-ready"
if [ ! -e "$ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")" || exit 1
  (
    flock 9 || exit 1
    if [ ! -e "$ready" ]; then
      wineboot -i </dev/null >/dev/null 2>&1 || exit 1
      # Until the server has stopped, the registry may not be on disk yet.
      wineserver -w
      touch "$ready"
    fi
  ) 9>"$WINEPREFIX.lock" || { echo "wine-run.sh: cannot set up the Wine prefix $WINEPREFIX" >&2; exit 1; }
fi
# One server for the whole test run, kept 60 s after its last program ends and then gone by
# itself: a server that stops between two tests (3 s after its last program, by default) can
# reset the next test's connection as it goes ("wine client error: recvmsg: Connection reset by
# peer"). It answers 2, and does nothing, when the prefix has its server already. A new server's
# background processes are started here with no output streams: started by a test program, they
# would hold CTest's pipe open for as long as the server lives.
if wineserver -p60 </dev/null >/dev/null 2>&1; then
  wineboot </dev/null >/dev/null 2>&1
fi
exec wine "$@"
