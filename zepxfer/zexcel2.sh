#!/bin/sh
# Spreadsheet (.xls, .xlsx, .ods) to tab-separated text (windows-1252) for a table
# upload, with LibreOffice: the first sheet, values as shown, no text delimiter.
#   zexcel2.sh <spreadsheet file> <text file>
set -eu
[ $# -ge 2 ] || { echo "usage: zexcel2.sh <classeur> <texte>" >&2; exit 2; }
in=$1
out=$2
[ -f "$in" ] || { echo "zexcel2.sh: fichier $in introuvable" >&2; exit 1; }

ext=$(printf '%s' "${in##*.}" | tr 'A-Z' 'a-z')
work=$(mktemp -d "${TMPDIR:-/tmp}/zexcel2.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cp -- "$in" "$work/classeur.$ext"
# Field separator tab (9), no text delimiter, windows-1252 (1), from line 1.
soffice --headless --invisible --norestore --nolockcheck \
  "-env:UserInstallation=file://$work/profil" \
  --convert-to 'txt:Text - txt - csv (StarCalc):9,,1,1' --outdir "$work/out" "$work/classeur.$ext" >/dev/null 2>&1 || true
[ -f "$work/out/classeur.txt" ] || { echo "zexcel2.sh: conversion de $in impossible" >&2; exit 1; }
mv -f -- "$work/out/classeur.txt" "$out"
