#!/bin/sh
# Runs a test that needs some tools, or reports it skipped: usage: need.sh "TOOL..." COMMAND...
for tool in $1; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: needs $tool, which is not installed"
    exit 77
  fi
done
shift
exec "$@"
