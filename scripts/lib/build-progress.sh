# Sourced by the demonstrations: builds what a demonstration needs and says so as it goes.
#
#   demo_build <build dir> <what is built> <target>...
#
# Sets the build folder up first when it has no build files yet (the missing Debian packages, then
# CMake's dev preset), then builds the targets with QD_JOBS jobs (default: one per core), printing one
# line per stage and the build's progress in steps of a tenth. On a failure it prints the end of the
# build's messages (all of them are kept in <build dir>/demo-build.log) and ends the script.
demo_build() {
  local build_dir=$1 what=$2
  shift 2
  local jobs=${QD_JOBS:-$(nproc)}
  if [ ! -f "$build_dir/build.ninja" ]; then
    echo "[demo] installing the Debian packages that are missing (scripts/install-deps)"
    scripts/install-deps || { echo "[demo] FAILED: installing packages; see apt's messages above" >&2; exit 2; }
    echo "[demo] configuring $build_dir (CMake preset dev: AddressSanitizer and UndefinedBehaviorSanitizer)"
    cmake --preset dev -B "$build_dir" >/dev/null ||
      { echo "[demo] FAILED: configuring $build_dir; see CMake's messages above" >&2; exit 2; }
  fi
  echo "[demo] building $what in $build_dir with $jobs jobs"
  local log=$build_dir/demo-build.log code
  set +e
  NINJA_STATUS="[%f/%t] " cmake --build "$build_dir" -j "$jobs" --target "$@" 2>&1 | tee "$log" | awk '
    /^ninja: no work to do/ { print "[demo] everything is built already"; fflush() }
    /^\[[0-9]+\/[0-9]+\] / {
      split(substr($1, 2, length($1) - 2), n, "/")
      done = n[1] + 0; total = n[2] + 0
      if (total > 0 && (done == total || done * 10 >= next_tenth * total)) {
        printf "[demo]   %d of %d build steps done (%d%%)\n", done, total, int(done * 100 / total); fflush()
        while (done * 10 >= next_tenth * total) next_tenth++
      }
    }
    BEGIN { next_tenth = 1 }'
  code=${PIPESTATUS[0]}
  set -e
  if [ "$code" != 0 ]; then
    echo "[demo] FAILED: building $what; the end of the build's messages (all in $log):" >&2
    tail -n 40 "$log" >&2
    exit 2
  fi
}
