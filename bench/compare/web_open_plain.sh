#!/usr/bin/env bash
# Opening a web page, the browser already running (bench/compare/lib/web_open.sh), against a plain
# client: it lets Chromium load every document without looking at it, as a browser of its own does.
source "$(dirname "$0")/lib/row.sh"
source bench/compare/lib/web_open.sh
web_open_row web_open_plain
