# A text document as PDF (LibreOffice Writer from a flat ODF text: 160 sections of a heading and
# nine paragraphs, 94 pages), made once and kept under ~/.cache/lumora-bench (sourced; sets $pdf).
pdf=${XDG_CACHE_HOME:-$HOME/.cache}/lumora-bench/report160.pdf
if [ ! -f "$pdf" ]; then
    made=$(mktemp -d)
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"' \
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"' \
            'office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>'
        for ((p = 1; p <= 160; p++)); do
            echo "<text:h text:outline-level=\"1\">Section $p</text:h>"
            for ((q = 0; q < 9; q++)); do
                echo "<text:p>Paragraph $q of section $p. The projector shows each slide as the presenter" \
                    "moves on; pictures, pages and films are sent over the local network, drawn at the size" \
                    "of the screen and encoded before they leave. Numbers: $((p * 7919 % 1000))," \
                    "$((q * 104729 % 997)), $((p * q)).</text:p>"
            done
        done
        echo '</office:text></office:body></office:document>'
    } >"$made/report.fodt"
    soffice "-env:UserInstallation=file://$made/profile" --headless --norestore --convert-to pdf \
        --outdir "$made" "$made/report.fodt" >/dev/null 2>&1
    mkdir -p "$(dirname "$pdf")"
    mv "$made/report.pdf" "$pdf"
    rm -rf "$made"
fi
