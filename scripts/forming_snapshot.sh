#!/usr/bin/env bash
# Forms everything the program writes out on a generated organisation and
# keeps it in one folder, so that two builds can be compared byte for byte:
#   scripts/forming_snapshot.sh build/app/kvaris-cli /tmp/snap-before
#   ... change the code, rebuild ...
#   scripts/forming_snapshot.sh build/app/kvaris-cli /tmp/snap-after
#   diff -r /tmp/snap-before /tmp/snap-after
# What it keeps, per kind (0 statement of payments, 1-8 the main window's
# kinds) and per format (text, xml):
#   files/     the pack files as formed (and extracted back from the base)
#   tables/    Packs.DBF/DBT, ExpPack.dbf and their indexes after the runs,
#              as hex dumps with what moves from run to run blanked: the
#              time of day, and the index header's generation, table mtime
#              and header CRC
#   pdf/       the printed forms: their text (pdftotext -layout) and the
#              checksum of every page image (pdftoppm), never the PDF bytes,
#              which carry the moment they were written
#   docs/      `doc show` records and printed forms of single persons
# The run date is today: compare two snapshots made on the same day.
set -euo pipefail
cli=$(realpath "$1")
out=$2
rm -rf "$out"
mkdir -p "$out"/{files,tables,pdf,docs,log}
work=$(mktemp -d /tmp/kvaris-snapshot-XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# A base of its own per format: the second run would otherwise find the
# persons already unloaded.
run() { "$cli" --ini "$base/KVARIS.INI" --base "$base/Base" --yes "$@"; }

populate() {
  run db open --org-name 'ООО ТЕСТ' --regnum 087-000-000001 --inn 7701000001 >/dev/null
  local fam
  i=0
  # The questionnaire: persons who have no insurance number yet.
  for fam in ЯКОВЛЕВ ЩЕРБАКОВ; do
    run person add --mode 1 --year 2010 --set "FAM=$fam" --set NAME1=АННА --set NAME2=ИВАНОВНА --set SEX=Ж \
      --set BIRTHDAY=15.07.1980 >/dev/null
  done
  # The exchange and the duplicate of the certificate.
  for mode in 1 2 3; do
    for fam in АНТОНОВ БОРИСОВ ВАСИЛЬЕВ; do
      i=$((i + 1))
      run person add --mode 1 --year 2010 --set "FAM=$fam" --set NAME1=ИВАН --set NAME2=ПЕТРОВИЧ \
        --set SEX=М --set BIRTHDAY=0$mode.0$((i % 9 + 1)).1970 --set PFNUM=$(pfnum $((100 + i))) >/dev/null
      # The exchange and the duplicate carry the date the form was filled in.
      [ $mode = 1 ] || run person edit $(pfnum $((100 + i))) --mode $mode --year 2010 --set FILLDATE=01.03.2010 >/dev/null
    done
  done
  # Individual information before 2002: earnings by month.
  for fam in ГРИГОРЬЕВ ДМИТРИЕВ; do
    i=$((i + 1))
    run person add --mode 4 --year 2001 --set "FAM=$fam" --set NAME1=ОЛЕГ --set PFNUM=$(pfnum $((100 + i))) >/dev/null
    run dues set $(pfnum $((100 + i))) --mode 4 --year 2001 --set CATCODE=НР >/dev/null
    for m in 1 2 3 7 12; do
      run earnings set $(pfnum $((100 + i))) --year 2001 --month $m --sum $((1000 + m * 7)).25 --sumdis 10.$m >/dev/null
    done
    run stage add $(pfnum $((100 + i))) --mode 4 --year 2001 --set PER_BEGIN=01.02.2001 --set PER_END=30.11.2001 \
      --set TER_COND=РКС >/dev/null || true
  done
  # SZV-4 and the statement of payments: contributions and periods.
  for fam in ЕГОРОВ ЖУКОВ ЗАЙЦЕВ ИЛЬИН КОЗЛОВ; do
    i=$((i + 1))
    local id
    id=$(pfnum $((100 + i)))
    run person add --mode 5 --year 2005 --set "FAM=$fam" --set NAME1=СЕРГЕЙ --set NAME2=ИВАНОВИЧ --set PFNUM=$id >/dev/null
    run dues set $id --year 2005 --set CATCODE=НР --set INSURPART=$((1000 + i)).55 --set ACCUMPART=$((300 + i)).10 >/dev/null
    run stage add $id --year 2005 --set PER_BEGIN=01.01.2005 --set PER_END=30.06.2005 >/dev/null
    run stage add $id --year 2005 --set PER_BEGIN=01.08.2005 --set PER_END=31.12.2005 --set TER_COND=МКС \
      --set REGKOEF=1.40 >/dev/null || true
  done
  run statement recalc --year 2005 >/dev/null
  # Pension rights before 2002 (SZV-K).
  for fam in ЛЕБЕДЕВ МОРОЗОВ; do
    i=$((i + 1))
    run person add --mode 1 --year 2010 --set "FAM=$fam" --set NAME1=ПАВЕЛ --set SEX=М --set BIRTHDAY=01.01.1950 \
      --set PFNUM=$(pfnum $((100 + i))) >/dev/null
  done
  # Additional contributions: the application and the register.
  for fam in НИКИТИН ОРЛОВ; do
    i=$((i + 1))
    run person add --mode 7 --year 2009 --set "FAM=$fam" --set NAME1=ЮРИЙ --set SEX=М \
      --set BIRTHDAY=02.02.1965 --set PFNUM=$(pfnum $((100 + i))) --set DATEDECLAP=01.03.2009 \
      --set DECLADDPAY=1 >/dev/null
  done
  run payorder add --number 123 --date 01.04.2009 --sum 450.90 >/dev/null
  order=$(run --json payorder list | python3 -c 'import json,sys; print(json.load(sys.stdin)[0]["UniqNum"])')
  for k in 1 2; do
    run payorder pay $(pfnum $((100 + i - 2 + k))) --year 2009 --order "$order" --sum 100.$k --sum-org 50.$k >/dev/null
  done
}

# A valid insurance number from a 9-digit body.
pfnum() {
  python3 - "$1" <<'EOF'
import sys
body = f"{100000000 + int(sys.argv[1]):09d}"
s = sum(int(d) * (9 - i) for i, d in enumerate(body))
c = s % 101
c = 0 if c in (100, 101) else c
print(body + f"{c:02d}")
EOF
}

year_of() { case $1 in 0|5) echo 2005 ;; 1|2|3) echo 2010 ;; 4) echo 2001 ;; 6) echo 2002 ;; *) echo 2009 ;; esac; }

pdf_snapshot() {  # pdf name
  local pdf=$1 name=$2
  [ -f "$pdf" ] || return 0
  pdftotext -layout "$pdf" "$out/pdf/$name.txt"
  rm -rf "$work/pages" && mkdir -p "$work/pages"
  pdftoppm -r 50 -png "$pdf" "$work/pages/p"
  (cd "$work/pages" && sha256sum p*.png) >"$out/pdf/$name.pages"
}

hexdump_table() {  # file name
  # The time of day of forming is kept as text "HH:MM:SS" in Packs.DBF;
  # blank it, everything else must stay.
  python3 - "$1" "$out/tables/$2.txt" <<'EOF'
import re, sys
data = open(sys.argv[1], 'rb').read()
data = re.sub(rb'(?<![0-9])[0-2][0-9]:[0-5][0-9]:[0-5][0-9](?![0-9])', b'hh:mm:ss', data)
if sys.argv[1].lower().endswith('.nsx') and len(data) >= 64:
    # The index header's generation, the table's mtime it matched and the
    # header's CRC change with every run; the keys after them must not.
    data = bytearray(data)
    for start, end in ((12, 16), (32, 40), (60, 64)):
        data[start:end] = bytes(end - start)
    data = bytes(data)
with open(sys.argv[2], 'w') as f:
    for i in range(0, len(data), 32):
        f.write(data[i:i + 32].hex() + '\n')
EOF
}

for format in text xml; do
  base=$work/$format
  mkdir -p "$base"
  i=0
  populate 2>>"$out/log/populate-$format.txt"
  for kind in 0 1 2 3 4 5 6 7 8; do
    year=$(year_of $kind)
    dir=$out/files/$format-$kind
    mkdir -p "$dir"
    if [ $kind = 0 ]; then
      args=(statement form --year $year --packs 1 --format $format --to "$dir" --pdf "$work/forms.pdf")
    else
      args=(pack form --kind $kind --year $year --format $format --out "$dir" --pdf "$work/forms.pdf")
      [ $kind = 8 ] && args+=(--pay-order "$order")
    fi
    rm -f "$work/forms.pdf"
    run --json "${args[@]}" >"$out/log/form-$format-$kind.json" 2>"$out/log/form-$format-$kind.err" ||
      echo "exit $?" >>"$out/log/form-$format-$kind.err"
    pdf_snapshot "$work/forms.pdf" "$format-$kind"
    # Every pack the run stored, extracted back from the base.
    for n in $(python3 -c 'import json,sys
d = json.load(open(sys.argv[1])) if open(sys.argv[1]).read().strip() else []
d = d if isinstance(d, list) else d.get("packs", [])
print(" ".join(str(p["number"]) for p in d))' "$out/log/form-$format-$kind.json"); do
      mkdir -p "$out/files/$format-stored/$kind-$n"
      extract=(pack extract $n --year $year --kind $kind --to "$out/files/$format-stored/$kind-$n")
      [ $kind = 8 ] && extract+=(--pay-order "$order")
      run "${extract[@]}" >/dev/null 2>>"$out/log/extract-$format.err" || echo "extract $kind-$n: exit $?" >>"$out/log/extract-$format.err"
    done
  done
  run --json pack list >"$out/log/list-$format.json"
  org=$base/Base/Org1
  for f in "$org"/Packs.* "$org"/PACKS.* "$org"/ExpPack.* "$org"/EXPPACK.*; do
    [ -f "$f" ] && hexdump_table "$f" "$format-$(basename "$f")"
  done
  # Single documents as the person card shows and prints them.
  for mode in 1 2 3 4 5 6 7; do
    year=$(year_of $mode)
    for p in $(run --json person list --mode $mode --year $year 2>/dev/null |
      python3 -c 'import json,sys; [print(r["uniqNum"]) for r in json.load(sys.stdin)["persons"][:2]]'); do
      run doc show --person "$p" --mode $mode --year $year --records >"$out/docs/$format-$mode-$p.txt" 2>&1 || true
      rm -f "$work/doc.pdf"
      run doc show --person "$p" --mode $mode --year $year --pdf "$work/doc.pdf" >/dev/null 2>&1 || true
      pdf_snapshot "$work/doc.pdf" "doc-$format-$mode-$p"
    done
  done
  run statement show --year 2005 --records >"$out/docs/$format-statement.txt" 2>&1 || true
done
# The pack file names carry no time; the JSON of the runs neither.
echo "snapshot in $out: $(find "$out" -type f | wc -l) files"
