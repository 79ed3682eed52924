#!/bin/sh
# Tab-separated text (windows-1252) to a spreadsheet, with LibreOffice.
#   zexcel1.sh <text file> <spreadsheet file> [O]
# The spreadsheet's format follows its extension: .xls, .ods, otherwise .xlsx.
# The third argument, given by other callers, changes nothing here.
set -eu
[ $# -ge 2 ] || { echo "usage: zexcel1.sh <texte> <classeur> [O]" >&2; exit 2; }
in=$1
out=$2
[ -f "$in" ] || { echo "zexcel1.sh: fichier $in introuvable" >&2; exit 1; }

case "$(printf '%s' "${out##*.}" | tr 'A-Z' 'a-z')" in
  xls) target='xls:MS Excel 97'; ext=xls ;;
  ods) target='ods:calc8'; ext=ods ;;
  *) target='xlsx:Calc MS Excel 2007 XML'; ext=xlsx ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/zexcel1.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cp -- "$in" "$work/feuille.txt"
# Field separator tab (9), text delimiter " (34), windows-1252 (1), from line 1.
soffice --headless --invisible --norestore --nolockcheck \
  "-env:UserInstallation=file://$work/profil" \
  '--infilter=Text - txt - csv (StarCalc):9,34,1,1' \
  --convert-to "$target" --outdir "$work/out" "$work/feuille.txt" >/dev/null 2>&1 || true
[ -f "$work/out/feuille.$ext" ] || { echo "zexcel1.sh: conversion de $in impossible" >&2; exit 1; }
mv -f -- "$work/out/feuille.$ext" "$out"
