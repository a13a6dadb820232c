#!/usr/bin/env bash
# Opening a web page, the browser already running (bench/compare/lib/web_open.sh), against a client
# that holds each document request until it has looked at it and lets it go at once
# (--pause-documents), as our web view must for its delegate's say over every document: both sides
# do the same work. That hold is Chromium's cost, not ours: it takes a client without it about 6 %.
# bench/compare/web_open_plain.sh is the same opening against the client without it.
source "$(dirname "$0")/lib/row.sh"
source bench/compare/lib/web_open.sh
web_open_row web_open --pause-documents
