# Splits the section "## HEADING" of a docs page into its examples: block N of
# the language LANG goes into DIR/N.LANG (each line ended by EOL, after a first
# line FIRST where given), the ```text block that follows it into DIR/N.txt;
# other blocks are skipped. Prints how many LANG blocks there are.
#   awk -v heading=H -v dir=D -v lang=L [-v eol=E] [-v first=F] -f section_blocks.awk PAGE
BEGIN { if (eol == "") eol = "\n" }
/^## / { inside = ($0 == "## " heading); next }
!inside { next }
fence == "" && $0 == "```" lang {
  fence = lang; file = dir "/" ++n "." lang; printf "%s", (first == "" ? "" : first eol) > file; next
}
fence == "" && /^```text$/ && n > 0 && !shown[n]++ { fence = "text"; file = dir "/" n ".txt"; printf "" > file; next }
fence == "" && /^```/ { fence = "other"; next }
fence != "" && /^```$/ { if (file != "") close(file); fence = ""; file = ""; next }
fence == lang { printf "%s%s", $0, eol > file; next }
fence == "text" { print > file }
END { print n + 0 }
