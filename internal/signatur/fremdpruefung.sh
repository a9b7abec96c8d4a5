#!/usr/bin/env bash
# Checks a signed hybrid with tools that no one here wrote.
#   fremdpruefung.sh ORDNER
# ORDNER holds signiert.pdf, geaendert.pdf (one byte inside the signed
# ranges changed) and zertifikat.cer. pdfsig finds one valid signature in the
# first and an invalid one in the second; the signed ranges with the DER cut
# from Contents pass openssl cms -verify; the certificate has the profile;
# qpdf --check passes; Info and XMP dates name the same second.
set -uo pipefail
# Java (file names, its messages) and the text tools read the German texts as
# UTF-8 only in a UTF-8 locale, whatever the caller has set.
export LC_ALL=C.UTF-8
d=$1
fehler=0
falsch() { echo "FEHLER: $1"; fehler=$((fehler + 1)); }

out=$(pdfsig "$d/signiert.pdf" 2>&1)
[[ $(grep -c '^Signature #' <<<"$out") == 1 ]] || falsch "pdfsig: nicht genau eine Signatur: $out"
grep -q 'Signature Validation: Signature is Valid' <<<"$out" || falsch "pdfsig: nicht gültig: $out"
out=$(pdfsig "$d/geaendert.pdf" 2>&1)
grep -q 'Signature Validation: Signature is Valid' <<<"$out" && falsch "pdfsig: geänderte Datei gilt als gültig"

# The ByteRange and the Contents as written in the file.
read -r a b c e < <(grep -aoE '/ByteRange *\[ *[0-9]+ +[0-9]+ +[0-9]+ +[0-9]+' "$d/signiert.pdf" |
  sed -E 's/.*\[ *//' | head -1)
{ head -c "$b" "$d/signiert.pdf"; tail -c +"$((c + 1))" "$d/signiert.pdf" | head -c "$e"; } >"$d/inhalt.bin"
# Contents' hex digits as bytes: each pair becomes a \xHH escape for printf.
hex=$(tail -c +"$((b + 2))" "$d/signiert.pdf" | head -c "$((c - b - 2))" | tr -d ' \r\n')
[[ $hex =~ ^[0-9A-Fa-f]*$ && $((${#hex} % 2)) == 0 ]] || falsch "Contents ist kein Hex-String"
printf '%b' "$(sed 's/../\\x&/g' <<<"$hex")" >"$d/contents.bin"
# The DER by its own length: openssl reads the first element and stops.
openssl asn1parse -inform DER -in "$d/contents.bin" -length 2>/dev/null >/dev/null
len=$(openssl asn1parse -inform DER -in "$d/contents.bin" 2>/dev/null | head -1 | sed -E 's/.*hl= *([0-9]+) l= *([0-9]+).*/\1 \2/')
read -r hl l <<<"$len"
head -c "$((hl + l))" "$d/contents.bin" >"$d/sig.der"
openssl cms -verify -binary -inform DER -in "$d/sig.der" -content "$d/inhalt.bin" -noverify -out /dev/null \
  >"$d/cms.txt" 2>&1 || falsch "openssl cms -verify: $(cat "$d/cms.txt")"

x=$(openssl x509 -inform DER -in "$d/zertifikat.cer" -noout -text 2>&1)
for muster in 'ASN1 OID: prime256v1' 'Digital Signature, Non Repudiation' 'E-mail Protection' 'CA:FALSE'; do
  grep -q "$muster" <<<"$x" || falsch "openssl x509: $muster fehlt"
done
subj=$(openssl x509 -inform DER -in "$d/zertifikat.cer" -noout -subject | sed 's/^subject=//')
iss=$(openssl x509 -inform DER -in "$d/zertifikat.cer" -noout -issuer | sed 's/^issuer=//')
[[ $subj == "$iss" ]] || falsch "Aussteller ($iss) ungleich Inhaber ($subj)"

qpdf --check "$d/signiert.pdf" >"$d/check.txt" 2>&1 || falsch "qpdf --check: $(tail -3 "$d/check.txt")"
pdfinfo -meta "$d/signiert.pdf" 2>/dev/null | sed -n '/<?xpacket begin/,$p' >"$d/xmp.xml"
xmpzeit=$(date -d "$(xmllint --xpath "string(//*[local-name()='ModifyDate'])" "$d/xmp.xml" 2>/dev/null)" +%s 2>/dev/null)
for feld in CreationDate ModDate; do
  infozeit=$(pdfinfo -isodates "$d/signiert.pdf" | sed -n "s/^$feld: *//p")
  [[ -n $xmpzeit && $(date -d "$infozeit" +%s 2>/dev/null) == "$xmpzeit" ]] ||
    falsch "Info $feld $infozeit ≠ xmp:ModifyDate"
done
exit $((fehler > 0))
