# Wine start-up shared by the scripts that run Win32 programs (source it):
# a throwaway prefix inside a build folder, the server started first so that
# nothing waits for it, the prefix booted once, serially, and wine_stop to end
# the server.
# Usage: wine_start BUILD_DIR; ...; wine_stop
wine_start() {
  export WINEPREFIX="$1/wineprefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  # The server must not inherit our output: whoever reads it would wait for it.
  # A server already running for this prefix (left by an earlier run) serves
  # as well, so its refusal to start a second one is no failure.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  # Booting starts the prefix's background services, which live as long as
  # the server and keep whatever output they inherit: give them none.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 || true
  else
    wineboot </dev/null >/dev/null 2>&1 || true
  fi
}

wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
}
