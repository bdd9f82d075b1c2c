#!/usr/bin/python3
"""validate_sarif.py SCHEMA LOG...: validates each SARIF log against the SARIF 2.1.0 JSON schema
with Debian's python3-jsonschema, and checks that every result's region agrees with the file it
names: the line and column (in characters, behind a byte order mark) are those of its byteOffset.

SCHEMA is data/sarif/sarif-schema-2.1.0.json beside this script, the official 2.1.0 schema as the
npm package @microsoft/sarif-multitool-linux 5.7.0 ships it (sarif-2.1.0.json in the package), with
five "description" texts reworded to name the SARIF 2.1.0 standard in full; no constraint
differs."""

import json
import os
import sys
import urllib.parse

import jsonschema


def place_of(data, offset):
    """(line, column in characters) of byte `offset`, columns counted behind a BOM."""
    line_start = data.rfind(b"\n", 0, offset) + 1
    if line_start == 0 and data.startswith(b"\xef\xbb\xbf"):
        line_start = 3
    line = data.count(b"\n", 0, offset) + 1
    column = len(data[line_start:offset].decode("utf-8", errors="replace")) + 1
    return line, column


def path_of(run, artifact):
    """The local path of an artifactLocation: a file: URI, or a reference relative to the URI of
    its uriBaseId in the run's originalUriBaseIds; None for anything else (standard input)."""
    uri = artifact["uri"]
    base = artifact.get("uriBaseId")
    if base is not None:
        uri = urllib.parse.urljoin(run["originalUriBaseIds"][base]["uri"], uri)
    parsed = urllib.parse.urlparse(uri)
    if parsed.scheme != "file":
        return None
    return urllib.parse.unquote(parsed.path)


def check_regions(log):
    problems = []
    for run in log["runs"]:
        for result in run.get("results", []):
            for location in result.get("locations", []):
                physical = location["physicalLocation"]
                artifact = physical["artifactLocation"]
                path = path_of(run, artifact)
                if artifact["uri"].startswith("/"):
                    problems.append("%s: a relative reference that begins with a slash" %
                                    artifact["uri"])
                region = physical.get("region", {})
                if path is None or "byteOffset" not in region:
                    continue
                if not os.path.isfile(path):
                    problems.append("%s: names no file" % artifact["uri"])
                    continue
                with open(path, "rb") as f:
                    data = f.read()
                expected = place_of(data, region["byteOffset"])
                found = (region["startLine"], region["startColumn"])
                if expected != found:
                    problems.append("%s: %s at byte %d is %s, not %s" % (
                        path, result["ruleId"], region["byteOffset"], expected, found))
    return problems


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    failed = False
    for name in sys.argv[2:]:
        with open(name, encoding="utf-8") as f:
            log = json.load(f)
        errors = sorted(validator.iter_errors(log), key=lambda e: list(e.path))
        for error in errors:
            print("%s: %s at %s" % (name, error.message, "/".join(map(str, error.path))))
        problems = check_regions(log)
        for problem in problems:
            print("%s: %s" % (name, problem))
        failed = failed or bool(errors) or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
