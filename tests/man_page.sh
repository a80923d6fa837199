#!/bin/sh
# Renders the manual page with every groff warning enabled; any message fails the test.
# usage: man_page.sh GROFF PAGE
messages=$("$1" -ww -mandoc -z "$2" 2>&1) || { echo "$messages"; exit 1; }
if [ -n "$messages" ]; then
  echo "$messages"
  exit 1
fi
echo "ok: $2 renders without warnings"
