#!/usr/bin/env python3
"""Checks documents against a JSON Schema (draft 2020-12).

usage: validate_documents.py SCHEMA DOCUMENT...
Writes one line per document: "valid", or "invalid: /PLACE: KEYWORD", the
place (a JSON pointer) and the keyword of the first error found. Exit
status 0 unless the schema itself is no valid schema or a file cannot be
read.
"""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            document = json.load(f)
        error = next(iter(validator.iter_errors(document)), None)
        if error is None:
            print("valid")
        else:
            place = "/".join(str(p) for p in error.absolute_path)
            print("invalid: /" + place + ": " + error.validator)


if __name__ == "__main__":
    main()
