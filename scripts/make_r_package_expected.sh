#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the R package's data set and the figures its tests compare with,
# computed by the command lines in build/bin (build them first):
#
#   inst/extdata/meadow.dat and meadow.labels.csv: velmora-convert of
#     inst/extdata/meadow.csv (made by R-package/data-raw/make_meadow.R);
#   tests/testthat/expected/CASE/: the files velmora-prep writes, and the text
#     and CSV tables of velmora-amova, --pairwise, velmora-pcoa (also per
#     individual), velmora-diversity, velmora-tree and velmora-mantel for each case below, as
#     tests/testthat/helper-cases.R runs them in R.
#
# Run it again only when the command lines' output changes on purpose.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${VELMORA_BIN:-$root/build/bin}
package=$root/R-package
extdata=$package/inst/extdata
expected=$package/tests/testthat/expected
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/velmora-convert" --from csv --labels "$extdata/meadow.labels.csv" "$extdata/meadow.csv" "$extdata/meadow.dat"

# run_case NAME LEVELS MEASURE FILTER_OPTIONS... -- ANALYSES... (each a program and its options)
run_case() {
  local name=$1 levels=$2 measure=$3
  shift 3
  local filters=()
  while [ "$1" != -- ]; do filters+=("$1"); shift; done
  shift
  local out=$expected/$name
  rm -rf "$out"
  mkdir -p "$out"
  "$bin/velmora-convert" --from csv --levels "$levels" --labels "$work/$name.labels.csv" "$extdata/meadow.csv" \
    "$work/$name.dat" > /dev/null
  "$bin/velmora-prep" --quiet --levels "$levels" --missing-code -1 --distance-file "$name.dis" --group-file "$name.grp" \
    --population-name pop --fingerprint-file "$name.fpr" --output-dir "$out" --measure "$measure" "${filters[@]}" \
    --individuals-file "$work/$name.ind" --labels "$work/$name.labels.csv" "$work/$name.dat" > /dev/null 2>&1
  # The reports name their input files as given: relative names, from the case's folder.
  cd "$out"
  local files=("$name.dis" "$name.grp" "pop")
  local labels=(--labels "$work/$name.labels.csv")
  for analysis in "$@"; do
    read -r -a words <<< "$analysis"
    local what=${words[0]}
    local options=("${words[@]:1}")
    case $what in
      amova|pairwise)
        local flag=()
        [ "$what" = pairwise ] && flag=(--pairwise)
        "$bin/velmora-amova" "${flag[@]}" "${options[@]}" "${labels[@]}" "${files[@]}" > "$out/$what.txt" 2> "$out/$what.notes"
        "$bin/velmora-amova" "${flag[@]}" "${options[@]}" "${labels[@]}" --csv "${files[@]}" > "$out/$what.csv" 2> /dev/null ;;
      pcoa)
        "$bin/velmora-pcoa" "${options[@]}" "${labels[@]}" "${files[@]}" > "$out/pcoa.txt" 2> "$out/pcoa.notes"
        "$bin/velmora-pcoa" "${options[@]}" --csv "${files[@]}" > "$out/pcoa.csv" 2> /dev/null
        "$bin/velmora-pcoa" "${options[@]}" "${labels[@]}" --individuals "$work/$name.ind" --csv "${files[@]}" \
          > "$out/pcoa_individuals.csv" 2> /dev/null ;;
      mantel*)
        # The coordinates named by their file name alone, as the text shows it.
        local copies=()
        for k in "${!options[@]}"; do
          if [ "${options[$k]}" = --coordinates ]; then
            cp "${options[$((k + 1))]}" .
            options[$((k + 1))]=$(basename "${options[$((k + 1))]}")
            copies+=("${options[$((k + 1))]}")
          fi
        done
        local individuals=()
        [[ " ${options[*]} " == *" --level individual "* ]] && individuals=(--individuals "$work/$name.ind")
        "$bin/velmora-mantel" "${options[@]}" "${individuals[@]}" "${labels[@]}" --pairs "${what}_pairs.csv" \
          "${files[@]}" > "$what.txt" 2> "$what.notes"
        "$bin/velmora-mantel" "${options[@]}" "${individuals[@]}" "${labels[@]}" --csv "${files[@]}" \
          > "$what.csv" 2> /dev/null
        rm -f "${copies[@]}" ;;
      tree*)
        "$bin/velmora-tree" --levels "$levels" --missing-code -1 "${filters[@]}" "${labels[@]}" "${options[@]}" \
          --newick "$what.nwk" "$work/$name.dat" > "$what.txt" 2> "$what.notes" ;;
      diversity*)
        cp "$work/$name.dat" "$name.dat"
        local data=(--levels "$levels" --missing-code -1 "${filters[@]}" "${labels[@]}" "${options[@]}" "$name.dat")
        "$bin/velmora-diversity" "${data[@]}" > "$out/$what.txt" 2> /dev/null
        for table in bands diversity loci differentiation distances clones; do
          "$bin/velmora-diversity" "${data[@]}" --csv "$table" > "$out/${what}_$table.csv" 2> /dev/null
        done ;;
    esac
  done
  rm -f "$name.dat"
  find "$out" -name '*.notes' -empty -delete
  cd "$root"
}

run_case three_level 3 excoffier -- \
  "amova --permutations 999" \
  "pairwise --permutations 199 --seed 5" \
  "pcoa --axes 4" \
  "diversity --permutations 99" \
  "diversity_by_region --by region --ploidy haploid --polymorphic 5 --lm-min-absent 2 --permutations 49 --seed 3" \
  "tree --bootstrap 20 --seed 3" \
  "tree_nj --method nj --measure excoffier --outgroup Brook-01 --bootstrap 10" \
  "tree_populations --of populations --population-distance phi-pt --method nj --bootstrap 10" \
  "mantel --coordinates $extdata/meadow_sites.csv --permutations 999" \
  "mantel_individual --level individual --genetic distance --method spearman --permutations 99 --coordinates $package/tests/testthat/meadow_individual_sites.csv"
run_case two_level_huff 2 huff --max-missing 10 --max-missing-individual 3 -- \
  "amova --permutations 499 --seed 11 --clone-correct" \
  "pairwise --permutations 99 --correction cailliez --adjust fdr" \
  "diversity --permutations 0" \
  "tree_fingerprints --of fingerprints --method nj --measure dice --negative zero" \
  "tree_nei --of populations --population-distance nei1972 --ploidy haploid --bootstrap 10"
run_case simple_matching 3 simple-matching -- \
  "amova --permutations 99 --seed 2 --correction lingoes" \
  "pcoa --axes 3"
# A data set of its own codes (2 present, 1 absent, 9 missing), which the
# fingerprint file shows as they are; population 2 of region 2 has no individuals.
own=$expected/own_codes
rm -rf "$own"
mkdir -p "$own"
"$bin/velmora-prep" --quiet --levels 3 --missing-code 9 --max-missing 20 --measure huff --distance-file own.dis \
  --group-file own.grp --population-name own --fingerprint-file own.fpr --output-dir "$own" \
  "$package/tests/testthat/own_codes.dat" > /dev/null 2>&1
(cd "$own" && "$bin/velmora-amova" --permutations 99 own.dis own.grp own > amova.txt 2> amova.notes)
(cd "$own" && "$bin/velmora-amova" --permutations 99 --csv own.dis own.grp own > amova.csv 2> /dev/null)
find "$own" -name '*.notes' -empty -delete

echo "make_r_package_expected: $(find "$expected" -type f | wc -l) files in $expected"
