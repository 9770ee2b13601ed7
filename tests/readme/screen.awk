# What a terminal 200 columns wide and 25 rows high shows after it has been given the input bytes: the
# lines that scrolled off its top, then its rows, blank ends trimmed. Knows
# the sequences programs here write: cursor moves, erases, and modes and
# colours, which change no character.
BEGIN { RS = "\001"; width = 200; height = 25; top = 0; row = 1; col = 1; kept = 0 }
function blank_screen(   r) { for (r = 1; r <= height; ++r) line[r] = "" }
function put(c) {
  if (col > width) { col = 1; feed() }
  while (length(line[row]) < col - 1) line[row] = line[row] " "
  line[row] = substr(line[row], 1, col - 1) c substr(line[row], col + 1)
  ++col
}
function feed(   r) {
  if (row < height) { ++row; return }
  gone[++kept] = line[1]
  for (r = 1; r < height; ++r) line[r] = line[r + 1]
  line[height] = ""
}
function csi(params, final,   n, p) {
  n = split(params, p, ";")
  if (final == "H" || final == "f") { row = (p[1] ? p[1] : 1); col = (n > 1 && p[2] ? p[2] : 1) }
  else if (final == "A") row -= (p[1] ? p[1] : 1)
  else if (final == "B") row += (p[1] ? p[1] : 1)
  else if (final == "C") col += (p[1] ? p[1] : 1)
  else if (final == "D") col -= (p[1] ? p[1] : 1)
  else if (final == "G") col = (p[1] ? p[1] : 1)
  else if (final == "K") line[row] = substr(line[row], 1, col - 1)
  else if (final == "J" && (p[1] == 2 || p[1] == 3)) blank_screen()
  else if (final == "J") { line[row] = substr(line[row], 1, col - 1); for (r = row + 1; r <= height; ++r) line[r] = "" }
  if (row < 1) row = 1; if (row > height) row = height; if (col < 1) col = 1
}
{
  text = $0
  blank_screen()
  while (text != "") {
    c = substr(text, 1, 1)
    if (c == "\033" && match(text, /^\033\[[0-9;?]*[@-~]/)) {
      seq = substr(text, 3, RLENGTH - 3); final = substr(text, RLENGTH, 1)
      if (seq !~ /^\?/) csi(seq, final)
      text = substr(text, RLENGTH + 1); continue
    }
    if (c == "\033") { text = substr(text, 3); continue }  # a two-byte escape (character sets)
    text = substr(text, 2)
    if (c == "\r") col = 1
    else if (c == "\n") feed()
    else if (c == "\b") { if (col > 1) --col }
    else if (c == "\t") { col = int((col - 1) / 8) * 8 + 9; if (col > width) col = width }
    else if (c >= " ") put(c)
  }
}
END {
  n = 0
  for (i = 1; i <= kept; ++i) out[++n] = gone[i]
  for (r = 1; r <= height; ++r) out[++n] = line[r]
  while (n > 0 && out[n] ~ /^ *$/) --n
  for (i = 1; i <= n; ++i) { sub(/ +$/, "", out[i]); print out[i] }
}
