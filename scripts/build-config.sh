# Sourced by run.sh and test.sh: one build folder configured with the same options, so that the
# launcher command and the test command never compile anything twice.
#   TORVI_BUILD_DIR  the build folder (build)
#   TORVI_JOBS       how many compile and test jobs run at once (the number of processors)
BUILD=${TORVI_BUILD_DIR:-build}
JOBS=${TORVI_JOBS:-$(nproc)}

# torvi_configure FOLDER [cmake options...]: configures FOLDER for a RelWithDebInfo build with
# warnings as errors. A new folder gets the Ninja generator; an existing one keeps its own.
torvi_configure() {
  local dir=$1
  shift
  local gen=()
  if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then gen=(-G Ninja); fi
  cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVI_WERROR=ON "$@" >/dev/null
}
