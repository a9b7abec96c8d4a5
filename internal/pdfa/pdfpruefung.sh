#!/usr/bin/env bash
# Checks the PDFs that the tests made with tools that no one here wrote.
#   pdfpruefung.sh werkzeuge ORDNER
#       qpdf --check on every PDF; for ORDNER/hybrid/*.pdf exactly one
#       attachment ("factur-x.xml" or "xrechnung.xml") that pdfdetach returns
#       byte for byte as ORDNER/hybrid-xml/NAME.xml, XMP that xmllint parses with
#       PDF/A-3B and the Factur-X values, and Info dates naming the same second
#       as xmp:ModifyDate; for ORDNER/seitenbild/*.pdf JPEG images in gray or
#       rgb and a text layer holding every line of NAME.txt beside it; for
#       ORDNER/repariert/NAME.pdf (repaired from NAME.vorher.pdf) no LZWDecode
#       left in qpdf --json, every font embedded and subset (pdffonts), and
#       for lzw-* pages that pdftoppm renders pixel-equal to the original's;
#       for ORDNER/umgewandelt/NAME.pdf (converted received hybrids) the XML
#       NAME.xml back from pdfdetach and fx:ConformanceLevel as in NAME.stufe;
#       for ORDNER/duplikat/NAME.pdf (stamped from NAME.original.pdf) the XML
#       of the original back from pdfdetach, no "DUPLIKAT" in pdftotext's text
#       (the stamp is drawn, not written) while every page that pdftoppm
#       renders differs from the original's, and from pdfsig exactly one valid
#       signature for NAME ending "-signiert", none for any other name.
#   pdfpruefung.sh pdfa ORDNER
#       every PDF below ORDNER whose metadata declares PDF/A (a pdfaid part),
#       each distinct file once and copies of the public test files left
#       out, judged by veraPDF (inside ZELTO_MUSTANG_JAR) against the flavour
#       it declares, in one Java start: every file valid; the count is
#       printed. Without the jar: skipped (exit 77).
#   pdfpruefung.sh validator ORDNER
#       the Java e-invoice validator (ZELTO_MUSTANG_JAR, with the PDF/A
#       validator inside) over ORDNER/hybrid in one run: every file valid.
#       When ZELTO_VERAPDF names the veraPDF command line, it judges the same
#       files as PDF/A-3B as well. Without either: skipped (exit 77).
set -uo pipefail
# Java (file names, its messages) and the text tools read the German texts as
# UTF-8 only in a UTF-8 locale, whatever the caller has set.
export LC_ALL=C.UTF-8

fehlt() { echo "pdfpruefung: $1 fehlt ($2)" >&2; exit 2; }
ordner=${2:-}
[[ -d $ordner ]] || { echo "pdfpruefung: Ordner $ordner fehlt (Tests nicht gelaufen?)" >&2; exit 1; }
shopt -s nullglob
hybride=("$ordner"/hybrid/*.pdf)
seitenbilder=("$ordner"/seitenbild/*.pdf)
repariert=()
for f in "$ordner"/repariert/*.pdf; do [[ $f == *.vorher.pdf ]] || repariert+=("$f"); done
umgewandelt=("$ordner"/umgewandelt/*.pdf)
duplikate=()
for f in "$ordner"/duplikat/*.pdf; do [[ $f == *.original.pdf ]] || duplikate+=("$f"); done
fehler=0
falsch() { echo "FEHLER $(basename "$1"): $2"; fehler=$((fehler + 1)); }

case "${1:-}" in
  werkzeuge)
    for p in qpdf pdfdetach pdfinfo pdfimages pdftotext pdffonts pdftoppm xmllint; do
      command -v $p >/dev/null || fehlt $p "scripts/einrichten.sh"
    done
    (( ${#hybride[@]} > 0 )) || { echo "pdfpruefung: keine Hybride in $ordner/hybrid" >&2; exit 1; }
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    for f in "${hybride[@]}" "${seitenbilder[@]}" "${repariert[@]}" "${umgewandelt[@]}" "${duplikate[@]}"; do
      qpdf --check "$f" >"$tmp/check" 2>&1 || falsch "$f" "qpdf --check: $(tail -3 "$tmp/check" | tr '\n' ' ')"
    done
    for f in "${hybride[@]}"; do
      liste=$(pdfdetach -list "$f" 2>&1)
      name=$(sed -n '2s/^1: //p' <<<"$liste")
      if [[ $(head -1 <<<"$liste") != "1 embedded files" || ! $name =~ ^(factur-x|xrechnung)\.xml$ ]]; then
        falsch "$f" "Anhänge: $liste"
        continue
      fi
      rm -f "$tmp/anhang"
      pdfdetach -save 1 -o "$tmp/anhang" "$f" >/dev/null 2>&1
      xml="$ordner/hybrid-xml/$(basename "${f%.pdf}").xml"
      cmp -s "$tmp/anhang" "$xml" || falsch "$f" "pdfdetach -save liefert nicht die eingebettete XML"
      pdfinfo -meta "$f" 2>/dev/null | sed -n '/<?xpacket begin/,$p' >"$tmp/xmp"
      if ! xmllint --noout "$tmp/xmp" 2>"$tmp/xmllint"; then
        falsch "$f" "XMP nicht lesbar: $(head -2 "$tmp/xmllint" | tr '\n' ' ')"
        continue
      fi
      wert() { xmllint --xpath "string(//*[local-name()='$1'])" "$tmp/xmp"; }
      stufe=$([[ $name == xrechnung.xml ]] && echo XRECHNUNG || echo "EN 16931")
      [[ $(wert part) == 3 && $(wert conformance) == B ]] || falsch "$f" "pdfaid: Teil $(wert part), Stufe $(wert conformance)"
      [[ $(wert DocumentFileName) == "$name" && $(wert DocumentType) == INVOICE && $(wert Version) == 1.0 &&
         $(wert ConformanceLevel) == "$stufe" ]] ||
        falsch "$f" "fx: $(wert DocumentFileName) $(wert DocumentType) $(wert Version) $(wert ConformanceLevel)"
      xmpzeit=$(date -d "$(wert ModifyDate)" +%s 2>/dev/null)
      for feld in CreationDate ModDate; do
        infozeit=$(pdfinfo -isodates "$f" | sed -n "s/^$feld: *//p")
        [[ -n $xmpzeit && $(date -d "$infozeit" +%s 2>/dev/null) == "$xmpzeit" ]] ||
          falsch "$f" "Info $feld $infozeit ≠ xmp:ModifyDate $(wert ModifyDate)"
      done
    done
    for f in "${seitenbilder[@]}"; do
      bilder=$(pdfimages -list "$f" | tail -n +3)
      [[ -n $bilder ]] || falsch "$f" "keine Bilder"
      while read -r _ _ _ _ _ farbe _ _ art _; do
        [[ ($farbe == gray || $farbe == rgb) && $art == jpeg ]] || falsch "$f" "Bild $farbe $art"
      done <<<"$bilder"
      pdftotext "$f" "$tmp/text"
      while IFS= read -r zeile; do
        [[ -z $zeile ]] || grep -qF -- "$zeile" "$tmp/text" || falsch "$f" "Textebene ohne „$zeile“"
      done <"${f%.pdf}.txt"
    done
    for f in "${repariert[@]}"; do
      qpdf --json "$f" | grep -q LZWDecode && falsch "$f" "noch LZWDecode"
      # pdffonts: name type encoding emb sub uni object ID; two header lines.
      while read -r zeile; do
        read -r emb sub < <(awk '{print $(NF-4), $(NF-3)}' <<<"$zeile")
        [[ $emb == yes && $sub == yes ]] || falsch "$f" "Schrift nicht eingebettet/Teilmenge: $zeile"
      done < <(pdffonts "$f" 2>/dev/null | tail -n +3)
      if [[ $(basename "$f") == lzw-* ]]; then
        pdftoppm -r 50 "${f%.pdf}.vorher.pdf" "$tmp/vorher"
        pdftoppm -r 50 "$f" "$tmp/nachher"
        for v in "$tmp"/vorher*.ppm; do
          cmp -s "$v" "${v/vorher/nachher}" || falsch "$f" "Seite $(basename "$v") nicht pixelgleich"
        done
        rm -f "$tmp"/vorher*.ppm "$tmp"/nachher*.ppm
      fi
    done
    for f in "${umgewandelt[@]}"; do
      rm -f "$tmp/anhang"
      pdfdetach -save 1 -o "$tmp/anhang" "$f" >/dev/null 2>&1
      cmp -s "$tmp/anhang" "${f%.pdf}.xml" || falsch "$f" "pdfdetach -save liefert nicht die eingebettete XML"
      pdfinfo -meta "$f" 2>/dev/null | sed -n '/<?xpacket begin/,$p' >"$tmp/xmp"
      stufe=$(xmllint --xpath "string(//*[local-name()='ConformanceLevel'])" "$tmp/xmp" 2>/dev/null)
      [[ $stufe == "$(cat "${f%.pdf}.stufe")" ]] || falsch "$f" "fx:ConformanceLevel $stufe ≠ $(cat "${f%.pdf}.stufe")"
    done
    for f in "${duplikate[@]}"; do
      original=${f%.pdf}.original.pdf
      rm -f "$tmp/anhang" "$tmp/original-anhang"
      pdfdetach -save 1 -o "$tmp/anhang" "$f" >/dev/null 2>&1
      pdfdetach -save 1 -o "$tmp/original-anhang" "$original" >/dev/null 2>&1
      [[ -s $tmp/anhang ]] && cmp -s "$tmp/anhang" "$tmp/original-anhang" ||
        falsch "$f" "pdfdetach -save liefert nicht die XML des Originals"
      pdftotext "$f" "$tmp/text" 2>/dev/null
      grep -qi duplikat "$tmp/text" && falsch "$f" "pdftotext findet den Stempel als Text"
      pdftoppm -r 30 "$original" "$tmp/vorher"
      pdftoppm -r 30 "$f" "$tmp/nachher"
      for v in "$tmp"/vorher*.ppm; do
        cmp -s "$v" "${v/vorher/nachher}" && falsch "$f" "Seite $(basename "$v") ohne sichtbaren Stempel"
      done
      rm -f "$tmp"/vorher*.ppm "$tmp"/nachher*.ppm
      signaturen=$(pdfsig "$f" 2>/dev/null | grep -c '^Signature #')
      gueltig=$(pdfsig "$f" 2>/dev/null | grep -c 'Signature Validation: Signature is Valid')
      if [[ $(basename "$f" .pdf) == *-signiert ]]; then
        (( signaturen == 1 && gueltig == 1 )) || falsch "$f" "pdfsig: $signaturen Signaturen, $gueltig gültig"
      else
        (( signaturen == 0 )) || falsch "$f" "pdfsig: $signaturen Signaturen, erwartet keine"
      fi
    done
    echo "${#hybride[@]} Hybride, ${#seitenbilder[@]} Seitenbild-PDFs, ${#repariert[@]} reparierte, ${#umgewandelt[@]} umgewandelte PDFs und ${#duplikate[@]} Duplikate geprüft, $fehler Fehler."
    (( fehler == 0 ))
    ;;
  pdfa)
    mustang=${ZELTO_MUSTANG_JAR:-}
    if [[ -z $mustang ]]; then
      echo "übersprungen: ZELTO_MUSTANG_JAR ist leer"
      exit 77
    fi
    [[ -f $mustang ]] || fehlt "$mustang" "ZELTO_MUSTANG_JAR"
    command -v java >/dev/null || fehlt java "Paket default-jdk-headless"
    command -v pdfinfo >/dev/null || fehlt pdfinfo "Paket poppler-utils"
    # Copies of the public test files are inputs, not what the tests wrote.
    declare -A fremd=() gesehen=()
    testdaten=${ZELTO_TESTDATEN:-}
    if [[ -d $testdaten ]]; then
      while read -r summe _; do fremd[$summe]=1; done < <(find "$testdaten" -iname '*.pdf' -exec sha256sum {} +)
    fi
    dateien=()
    while IFS= read -r -d '' f; do
      summe=$(sha256sum <"$f" | cut -d' ' -f1)
      [[ -n ${fremd[$summe]:-} || -n ${gesehen[$summe]:-} ]] && continue
      gesehen[$summe]=1
      pdfinfo -meta "$f" 2>/dev/null | grep -q pdfaid || continue
      dateien+=("$f")
    done < <(find "$ordner" -name '*.pdf' -print0 | sort -z)
    (( ${#dateien[@]} > 0 )) || { echo "pdfpruefung: keine PDF/A-Dateien in $ordner" >&2; exit 1; }
    # The failures and the count; the valid files stay out of the log.
    urteil=$(java -cp "$mustang" "$(dirname "$0")/VeraPDFUrteil.java" "${dateien[@]}" 2>/dev/null)
    rc=$?
    grep -v '^gültig ' <<<"$urteil"
    exit $rc
    ;;
  validator)
    mustang=${ZELTO_MUSTANG_JAR:-}
    verapdf=${ZELTO_VERAPDF:-}
    if [[ -z $mustang && -z $verapdf ]]; then
      echo "übersprungen: ZELTO_MUSTANG_JAR und ZELTO_VERAPDF sind leer"
      exit 77
    fi
    (( ${#hybride[@]} > 0 )) || { echo "pdfpruefung: keine Hybride in $ordner/hybrid" >&2; exit 1; }
    if [[ -n $mustang ]]; then
      [[ -f $mustang ]] || fehlt "$mustang" "ZELTO_MUSTANG_JAR"
      command -v java >/dev/null || fehlt java "Paket default-jre-headless"
      # One run over the folder; the verdict per file stands in its log.
      log=$(cd "$ordner" && java -jar "$mustang" --no-notices --action validateExpectValid -d "$ordner/hybrid" 2>&1)
      urteile=$(grep -E 'Testing file [0-9]+: *(valid|invalid)' <<<"$log")
      echo "$urteile"
      n=$(grep -cE ': *valid \(' <<<"$urteile")
      if (( n != ${#hybride[@]} )); then
        falsch "$ordner/hybrid" "$n von ${#hybride[@]} Hybriden gültig"
        # The full report of each rejected file, for the reader of the log.
        while read -r datei; do
          (cd "$ordner" && java -jar "$mustang" --no-notices --action validate --source "$datei" 2>/dev/null) |
            grep -oE 'status=failed, message=[^,]*|<error[^>]*>[^<]*' | sort | uniq -c
        done < <(sed -nE 's/.*: *invalid \((.*)\).*/\1/p' <<<"$urteile")
      fi
    fi
    if [[ -n $verapdf ]]; then
      bericht=$("$verapdf" --flavour 3b --format mrr "${hybride[@]}" 2>/dev/null)
      ja=$(grep -o 'isCompliant="true"' <<<"$bericht" | wc -l)
      echo "veraPDF: $ja von ${#hybride[@]} Hybriden PDF/A-3B"
      (( ja == ${#hybride[@]} )) || falsch "$ordner/hybrid" "veraPDF: $ja von ${#hybride[@]} PDF/A-3B"
    fi
    (( fehler == 0 ))
    ;;
  *)
    echo "Aufruf: pdfpruefung.sh werkzeuge ORDNER | pdfa ORDNER | validator ORDNER" >&2
    exit 2
    ;;
esac
