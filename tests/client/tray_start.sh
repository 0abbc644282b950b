#!/usr/bin/env bash
# The program on a desktop whose panel shows tray icons: it puts its icon on
# the panel (a stand-in watcher on a private session bus), the icon carries
# the menu, and its "Quit" ends the program although its window was never
# closed. Runs under xvfb-run; the program gets folders of its own.
# Usage: tray_start.sh PROGRAM SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/program_session.sh"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

/usr/bin/python3 "$source_dir/tests/desktop/fake_watcher.py" &
pids+=($!)
timeout 20 gdbus wait --session --timeout 20 org.kde.StatusNotifierWatcher

watcher_items() {
  gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems
}

item=
icon_shown() { item=$(watcher_items | grep -o "org.kde.StatusNotifierItem-[0-9]*-[0-9]*") && [[ -n $item ]]; }

start_program
wait_for 200 icon_shown || fail "the program put no icon on the panel"

layout=$(gdbus call --session --dest "$item" --object-path /MenuBar --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]')
if ! grep -q "Open Moravine" <<<"$layout" || ! grep -q "'Quit'" <<<"$layout"; then
  echo "the tray menu is not the program's: $layout"
  exit 1
fi

# "Quit" is the item with the id 3.
gdbus call --session --dest "$item" --object-path /MenuBar --method com.canonical.dbusmenu.Event 3 clicked '<"">' 0 >/dev/null
code=
for _ in $(seq 100); do
  if ! kill -0 $client 2>/dev/null; then
    code=0
    wait $client || code=$?
    client=
    break
  fi
  sleep 0.1
done
cat "$root/program.log"
if [[ -z $code ]]; then
  echo "Quit in the tray menu did not end the program"
  exit 1
fi
if [[ $code -ne 0 ]]; then
  echo "the program ended with $code"
  exit 1
fi
echo "the tray icon was shown and its Quit ended the program"
