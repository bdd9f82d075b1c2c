#!/bin/sh
# check_sarif_multitool.sh VIBDESC MULTITOOL_DIR SOURCE_DIR
# Validates lint's SARIF with Microsoft's SARIF validator (installed into MULTITOOL_DIR by
# scripts/install-sarif-multitool.sh): files named by absolute and by relative paths, standard
# input and a file that cannot be read. No error and no warning may remain, nor the notes that a
# field of the log settles: the tool's informationUri (SARIF2005), a rule's helpUri and friendly
# name (SARIF2012). Absolute paths stay file: URIs, which SARIF2016 notes.
set -eu
vibdesc=$1 dir=$2 source=$3
multitool=$("$source/scripts/install-sarif-multitool.sh" "$dir")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/vendor"
cp "$source/examples/mistakes.xml" "$work/vendor/mistakes.xml"
cp "$source/examples/vibrators.xml" "$work/vibrators.xml"
cd "$work"
status=0
logs=""
run() {
    name=$1
    shift
    "$vibdesc" lint --format sarif "$@" >"$name.sarif" || true
    logs="$logs $name"
}
run absolute "$work/vendor/mistakes.xml" "$work/vibrators.xml"
run relative vendor/mistakes.xml ./vibrators.xml
run unreadable vendor/mistakes.xml /nonexistent/vibrators.xml missing.xml 2>/dev/null
run stdin - <vendor/mistakes.xml
for name in $logs; do
    "$multitool" validate "$name.sarif" --output "$name.validation.sarif" \
        --level "Error;Warning;Note" >"$name.out" 2>&1 || {
        echo "$name: the validator failed:"
        cat "$name.out"
        status=1
        continue
    }
    python3 - "$name.validation.sarif" <<'PY' || status=1
import json, sys
settled = {"SARIF2005", "SARIF2012"}
log = json.load(open(sys.argv[1]))
bad = [r for r in log["runs"][0].get("results", [])
       if r.get("level", "warning") in ("error", "warning") or r["ruleId"] in settled]
for r in bad:
    print("%s: %s %s: %s" % (sys.argv[1], r.get("level", "warning"), r["ruleId"],
                             json.dumps(r["message"].get("arguments", []))[:300]))
sys.exit(1 if bad else 0)
PY
done
exit $status
