#!/usr/bin/env bash
# Fails when a kit header gives a parameter or a field a default that reaches the real machine:
# the process's context, the machine's roots, volumes, environment or process table, the shared
# HTTP client, the standard user defaults, or another machine() or shared() instance. A call or a
# test that forgot such an argument would silently read, and might act on, the real home and
# system. Kit functions take these explicitly; only the application's composition code and the
# shared() instances name the machine's.
#
# Usage: check-machine-defaults.sh [header ...]  (default: every kit header in the repository)
set -euo pipefail
cd "$(dirname "$0")/.."

headers() {
  if [ $# -gt 0 ]; then
    printf '%s\0' "$@"
  elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*Kit/Sources/*.hpp' '*Kit/Sources/*.h'
  else
    find . -path '*Kit/Sources/*' \( -name '*.hpp' -o -name '*.h' \) -print0
  fi
}

# The process's own notification bus reaches nothing outside the process.
allowed='NotificationCenter::shared'

# "= Name::shared()", "= Name::sharedPointer()", "= Name::standard()", "= Name::machine(…)" and
# "= Name::machineSomething" (a machine path), also wrapped in a conversion such as
# "std::string(…)", ending a parameter (",", ")") or a field (";"); line breaks may fall anywhere.
headers "$@" | xargs -0 perl -0777 -ne '
  my $allowed = qr/^(?:'"$allowed"')$/;
  while (/=\s*(?:[\w:]+\(\s*)?((?:\w+::)*(?:(?:shared|sharedPointer|standard|machine)\s*\([^()]*\)|machine\w+))\s*\)?\s*[,);]/g) {
    my ($name, $at) = ($1, $-[0]);
    (my $callee = $name) =~ s/\s*\(.*//s;
    next if $callee =~ $allowed;
    my $line = 1 + (substr($_, 0, $at) =~ tr/\n//);
    $name =~ s/\s+/ /g;
    print "$ARGV:$line: a default reaches the real machine: $name\n";
    $found = 1;
  }
  END { exit($found ? 1 : 0) }
'
