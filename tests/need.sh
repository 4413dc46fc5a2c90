#!/bin/sh
# Runs a test that needs a tool, or reports it skipped: usage: need.sh TOOL COMMAND...
tool=$1
shift
if ! command -v "$tool" >/dev/null 2>&1; then
  echo "skipped: needs $tool, which is not installed"
  exit 77
fi
exec "$@"
