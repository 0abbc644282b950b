# Sourced by the private-session scripts: a temporary root, removed on exit,
# with its own HOME, XDG folders and runtime folder, and none of the
# caller's display or session bus, so that nothing a test does reaches the
# desktop of whoever runs the suite. Sets $root.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export HOME=$root/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$root/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL
