#!/usr/bin/env bash
# Writes the seed corpora: for each fuzz target a few valid files and the
# shapes that break parsers (huge numbers, floods of separators, sequences
# cut short, NUL bytes, lone line ends, malformed UTF-8). Run from anywhere;
# it rewrites the files it names and leaves the others (regression cases
# found by fuzzing) alone.
set -euo pipefail
cd "$(dirname "$0")"

# put TARGET NAME FORMAT...: the file TARGET/NAME holds printf's output.
put() {
  local target=$1 name=$2
  shift 2
  mkdir -p "$target"
  printf "$@" >"$target/$name"
}

# repeat TEXT COUNT: TEXT COUNT times over.
repeat() {
  local text=$1 count=$2 out=
  for ((i = 0; i < count; ++i)); do out+=$text; done
  printf '%s' "$out"
}

# record SIZE FIELD...: a binary record of SIZE zero bytes with each FIELD,
# "offset:printf-format", laid over it.
record() {
  local size=$1 bytes
  shift
  bytes=$(mktemp)
  head -c "$size" /dev/zero >"$bytes"
  for field in "$@"; do
    printf "${field#*:}" | dd of="$bytes" bs=1 seek="${field%%:*}" conv=notrunc status=none
  done
  cat "$bytes"
  rm -f "$bytes"
}

huge=99999999999999999999

# ---- The local screen's ANSI interpreter
put screen text 'Hello, caller.\r\nSecond line\r\n'
put screen colours '\e[0;1;34mBlue \e[31mred \e[42mon green\e[0m \e[5;7mblink reverse\e[m'
put screen cursor_moves '\e[10;20HX\e[5AY\e[3BZ\e[2C*\e[4D+\e[HHome\e[;5f'
put screen save_restore '\e[s\e[5;5H*\e[u+\e[25;80H#\e[u'
put screen clears 'Some text\e[2J\e[3;1Hline\e[K\e[0J'
put screen controls 'a\tb\tc\f\bx\x07\x07\r\n\t\t\t\t\t\t\t\t\t\t\t|'
put screen huge_up "\e[${huge}A\e[${huge}B\e[${huge}C\e[${huge}D"
put screen huge_position "\e[${huge};${huge}H@\e[${huge}m"
put screen semicolons "\e[$(repeat ';' 1000)mX\e[$(repeat '1;' 300)H"
put screen cut_sequence 'text\e[1;3'
put screen cut_escape 'text\e'
put screen unknown_sequences '\e[?25l\e[?25h\ec\e]0;title\x07\e(B\e[=3h\e[>c'
put screen scrolling "$(repeat 'line of text\r\n' 30)"
put screen wrapping "$(repeat '0123456789' 17)"
put screen corner '\e[25;1H12345\e[25;80HX\e[25;79HYZ\r\n'
put screen nul_bytes 'a\0b\0\0\e[\0m\0'
put screen lone_line_ends '\r\r\r\n\n\nx\rA\nB'
put screen high_bytes '\xc9\xcd\xbb\xba\xc8\xbc\xb0\xb1\xb2\xdb\xff\xe2\x94\x80'

# ---- Backtick colour codes, tilde commands, caret-backslash codes
put colour_codes backticks '`1one `2two `3 `4 `5 `6 `7 `8 `9 `0 `! `@ `# `$ `% end'
put colour_codes odd_backticks '`Bb`bx`x``1`'
put colour_codes tildes '~C0Fhi~B1~F2~X10~Y05~W~Zend~~q~'
put colour_codes cut_tildes 'abc~C0'
put colour_codes cut_position 'abc~X'
put colour_codes position_values '~X99~Y99~X 7~Y-1~X~~Y'
put colour_codes carets '^\\CL^\\LF^\\1FText^\\7x^\\zz^\\'
put colour_codes mixed '`@Kelwick`2 says: ~C1Ehello~Z ^\\0A<MORE>'
put colour_codes long_line "$(repeat '`!~C0F' 300)"
put colour_codes nul_and_controls 'a\0`\0~\0\r\n\x1b[1m\x07'

# ---- The caller's input: first byte bit 0 telnet, bit 1 UTF-8, bits 2-7 read size
put telnet_input enter_forms '\x00abc\r\ndef\r\0ghi\njkl\r'
put telnet_input enter_split '\x04a\r\nb\r\r\n\n\r\0'
put telnet_input telnet_options '\x01\xff\xfb\x01\xff\xfd\x03ab\xff\xffc\xff\xf1d'
put telnet_input telnet_subnegotiation '\x01\xff\xfa\x18\x00xterm\xff\xf0after'
put telnet_input telnet_split '\x05\xff\xfb\x01\xff\xff\xff\xfa\x1f\x00\x50\xff\xff\xff\xf0ok'
put telnet_input telnet_cut_command '\x01ab\xff'
put telnet_input telnet_cut_option '\x01ab\xff\xfd'
put telnet_input telnet_open_subnegotiation '\x01\xff\xfa\x18abc\xff'
put telnet_input utf8_keys '\x02\xc3\xa9\xe2\x95\x94\xe2\x95\x90\r\n\xe2\x82\xac'
put telnet_input utf8_split '\x06\xc3\xa9\xe2\x95\x94\xf0\x9f\x98\x80\r'
put telnet_input utf8_telnet '\x07\xff\xff\xc3\xa9\xff\xfb\x01\xe2\x95\x94\xff'
put telnet_input utf8_invalid '\x02\xc0\xaf\xed\xa0\x80\x80\xbf\xfe\xe2\x82'
put telnet_input nul_bytes '\x00\0\0\r\0\0\n'
put telnet_input raw_ff '\x00\xff\xff\xfb'
put telnet_input negotiation_agreed '\x01\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x00\xff\xfb\x03k'
put telnet_input negotiation_refused '\x05\xff\xfe\x01\xff\xfc\x03\xff\xfb\x1f\xff\xfb\x18\xff\xfd\x18'
put telnet_input negotiation_toggling "\\x01$(repeat '\xff\xfb\x00\xff\xfc\x00\xff\xfd\x01\xff\xfe\x01' 20)"

# ---- The sysop's terminal keys
put key_decoder cursor_keys '\e[A\e[B\eOC\e[1;5D\eOA'
put key_decoder function_keys '\e[11~\e[15~\e[17~\e[21~\eOP\eOS\e[1;2P\e[[A\e[[E'
put key_decoder editing_keys '\e[H\e[F\e[1~\e[2~\e[3~\e[4~\e[5~\e[6~\e[7~\e[8~\e[Z'
put key_decoder alt_letters '\ex\eA\ez\eO'
put key_decoder delete_and_text 'ab\x7fc\r'
put key_decoder lone_escape '\e'
put key_decoder escape_bracket '\e['
put key_decoder escape_o '\eO'
put key_decoder linux_cut '\e[['
put key_decoder unknown '\e[99~\e[?1h\e[200~paste\e[201~\e1\e\e'
put key_decoder huge "\e[${huge}~\e[${huge}A"
put key_decoder semicolons "\e[$(repeat ';' 1000)A"
put key_decoder nul '\0\e\0\e[\0'

# ---- The caller's keys and position reports
put caller_key_decoder cursor_keys '\e[A\e[B\eOC\e[1;5D\e[2D'
put caller_key_decoder position_report '\e[12;34R'
put caller_key_decoder garbled_reports '\e[12;34;56R\e[?1;2R\e[1R\e[;R\e[1 R'
put caller_key_decoder huge_report "\e[${huge};${huge}R"
put caller_key_decoder semicolons "\e[$(repeat ';' 1000)R\e[$(repeat ':' 100)A"
put caller_key_decoder escape_sequences '\e7\e8\e(B\e#8\e c\e[1 q\e[?25l'
put caller_key_decoder linux_console '\e[[A\e[[E\e[[\x03'
put caller_key_decoder escape_escape '\e\e[A\e\e\ex'
put caller_key_decoder control_inside '\e[1\x03\e\r\e[\x7f'
put caller_key_decoder cut_sequences '\e[1;'
put caller_key_decoder pause_marks 'a\e\x80[A\e[\x81B'
put caller_key_decoder high_bytes '\e\x9b\xc3\xa9\e[\xff'

# ---- UTF-8 keys
put utf8_keys valid '\xc3\xa9\xc3\xbc\xe2\x95\x94\xe2\x96\x91\xce\xb1\xc2\xa0'
put utf8_keys ascii 'plain keys\r\e[A'
put utf8_keys not_in_table '\xf0\x9f\x98\x80\xe2\x82\xac\xc4\x80'
put utf8_keys overlong '\xc0\xaf\xc1\xbf\xe0\x80\xaf\xf0\x80\x80\xaf'
put utf8_keys surrogates '\xed\xa0\x80\xed\xbf\xbf'
put utf8_keys too_high '\xf4\x90\x80\x80\xf5\x80\x80\x80\xff\xfe'
put utf8_keys lone_continuations '\x80\xbfa\x80'
put utf8_keys cut_two 'a\xc3'
put utf8_keys cut_three 'a\xe2\x95'
put utf8_keys cut_four 'a\xf0\x9f\x98'
put utf8_keys interrupted '\xe2a\xe2\x95b\xf0\x9f\r'

# ---- The hand-off file INFO.<node> (beside three player records)
info() { put hand_off "$1" '%s\r\n' "${@:2}"; }
info valid 1 '01' 'RIP NO' 'FAIRY NO' 45 'Sir Fuzzalot' Fuzz Alot 0 38400 38400 COM1 something 'CLEAN MODE ON'
info remote 2 '' 'RIP YES' 'FAIRY YES' 120 'A name much longer than thirty characters, and then some' \
  'A first name over twenty' 'A last name over twenty' 1 2400 115200 x y 'clean mode off'
info record_past_end 3 '' 'RIP NO' 'FAIRY NO' 45 Name F L 0 0 0 '' '' 'CLEAN MODE ON'
info record_not_a_number 1x '' '' '' 45
info record_huge "$huge" '' '' '' 45
info record_blanks '  0  ' '' '' '' '  -5  '
info minutes_huge 0 '' '' '' "$huge" N F L "$huge" "$huge" "-$huge"
info minutes_negative 0 '' '' '' -32769 N F L -1 -1 -1
info minutes_signs 0 '' '' '' '+-5' N F L '$FF' '+7' '-0'
info few_lines 0
put hand_off empty ''
put hand_off lf_only '0\n\nRIP NO\nFAIRY NO\n30\nName\nF\nL\n0\n0\n0\n\n\nCLEAN MODE ON\n'
put hand_off cr_only '1\r\rRIP YES\rFAIRY NO\r30\rName\rF\rL\r0\r0\r0\r\r\rCLEAN MODE OFF\r'
put hand_off nul_bytes '0\r\n\0\r\nRIP\0YES\r\n\0\r\n3\0\r\nN\0me\r\n'
put hand_off long_lines "0\r\n$(repeat x 300)\r\n\r\n\r\n$(repeat 9 300)\r\n$(repeat N 300)\r\n"
put hand_off control_bytes '\e[2J\r\n'

# ---- Drop files (every layout is read from each)
lines() { local name=$1; shift; put drop_files "$name" '%s\r\n' "$@"; }
lines door_sys COM1: 38400 8 1 38400 Y Y Y Y 'Sir Fuzzalot' 'Fuzz Town' 555 555 secret 100 12 \
  01/01/00 3600 60 GR 25 N '' '' '' 0 0 0 0 0 '' 01/01/00 0 '' '' 'Sysop Name' 'Fuzzy' 00:00 \
  Y N Y 7 0 01/01/00 00:00 00:00 0 0 0 0 '' 0 0
lines door32_sys 2 5 38400 'Fuzz BBS v1' 7 'Sir Fuzzalot' Fuzzy 100 60 1 3
lines door32_local 0 0 0 'Fuzz BBS' 1 'Local Caller' Local 255 30 1 1
lines dorinfo 'FUZZ BBS' SYSOP NAME COM2 '19200 BAUD,N,8,1' 0 SIR FUZZALOT 'FUZZ TOWN' 1 100 90
lines chain_txt 7 Fuzzy 'Sir Fuzzalot' '' 30 M 0 01/01/00 80 25 100 0 0 1 1 3600 /bbs/ /bbs/ \
  /bbs/ KB 0 'Fuzz BBS' 'Sysop Name' 0 0 0 0 0 8N1
lines tribbs_sys 1 'Sir Fuzzalot' secret 100 Y Y 60 555 'Fuzz Town' 01/01/00 2 1 38400 57600 N Y \
  'Fuzz BBS' 'Sysop Name' Fuzzy
lines sfdoors_dat 1 'SIR FUZZALOT' secret SIR 38400 1 60 0 0 0 100 '' '' '' '' '' '' '' '' '' '' \
  '' '' 4 '' '' '' '' '' '' '' 'FUZZ TOWN'
lines huge_numbers "COM$huge" "$huge" '' "-$huge" "$huge" '' '' '' '' "$huge" '' '' '' '' "$huge"
put drop_files control_in_names '0\r\n0\r\n\e[2J\r\n\x07Bell\x7f\r\n   \r\n\tTab\t\r\n'
put drop_files nul_line 'COM1:\r\n38400\r\n\0\r\n'
put drop_files dos_end '2\r\n5\r\n\x1a\0\0\0\0'
put drop_files long_line "$(repeat 'name ' 200)\r\n$(repeat 'x' 300)\r\n"
put drop_files lone_line_ends '\r\r\n\n\r\r\r\n'
pcboard() {
  record "$1" '13:38400' '18:LOCAL' '25:SIR            ' '84:SIR FUZZALOT             ' \
    '109:\x3c\x00' '111:\x02' '125:1' "${@:2}"
}
pcboard 128 >drop_files/pcboard_older
pcboard 129 '128:\x01' >drop_files/pcboard_newer
pcboard 129 '18:38400' '109:\xff\xff' '111:\xff' '125:\xff' >drop_files/pcboard_odd

# ---- The node configuration file
node() { put node_config "$1" '%s\r\n' "${@:2}"; }
node door32 DOOR32 /bbs/node1/ 'Fuzz BBS' 'Sysop Name' TELNET /bbs/ x x x -1 UTF8
node doorsys DOORSYS /bbs/node2 'Fuzz BBS' 'Sysop Name' 38400 /bbs/ '' '' '' 0 437
node no_character_set DORINFO '' '' '' 0
node character_sets WWIV '' '' '' '' '' '' '' '' '' ' utf-8 '
node bad_number PCBOARD14 drop '' '' 2400 '' '' '' '' 'twelve' UTF8
node long_dir SPITFIRE "$(repeat d 200)" "$(repeat b 100)" "$(repeat s 100)" "$huge"
node blanks 'DOOR32   ' '   ' '   ' '   ' '   ' '' '' '' '' '  -1  ' '  auto  '
put node_config nul_line 'DOOR32\r\n/bbs/\0\r\nName\r\n'
put node_config nul_late 'DOOR32\r\n/bbs/\r\nName\r\nSysop\r\n0\r\n\r\n\r\n\r\n\r\n1\r\n\0'
put node_config dos_end 'TRIBBS\r\n\x1a/bbs/\r\n'
put node_config lone_line_ends '\r\r\n\n\r\rDOOR32\r'
put node_config empty ''

# ---- The status line's settings
put status_settings angel 'ANGEL1\r\n15\r\n4\r\n'
put status_settings isa 'isa\n7\n1\n'
put status_settings tri 'TRI      \r\n20\r\n9\r\n'
put status_settings ra 'RA\r\n$F\r\n-1\r\n'
put status_settings unknown 'ANGEL12345678\r\nx\r\n\r\n'
put status_settings blanks '  RA  \r\n  12  \r\n\t3\t\r\n'
put status_settings huge "RA\r\n$huge\r\n-$huge\r\n"
put status_settings nul 'ISA\0\r\n1\0\r\n2\r\n'
put status_settings empty ''

# ---- KELWICK4.DAT
config() { put module_config "$1" '%s\r\n' "${@:2}"; }
config valid /bbs/lord/ /bbs/igm/kelwick/ 'SYSOP NAME' Fuzzy 'FUZZ BBS' 3
config home_board /bbs/lord/ /bbs/igm/kelwick/ 'SYSOP' Sys 'castle dunmere' 5
config too_many_visits '' '' '' '' '' 9
config negative_visits /x /y a b c -1
config huge_visits /x /y a b c "$huge"
config not_a_number /x /y a b c 'three'
config long_names "$(repeat p 300)" "$(repeat q 300)" "$(repeat s 80)" "$(repeat l 40)" \
  "$(repeat b 80)" '$5'
put module_config few_lines '/bbs/lord/\r\n'
put module_config empty ''
put module_config lf_only '/a/\n/b/\nS\nL\nB\n2\n'
put module_config cr_only '/a/\r/b/\rS\rL\rB\r2\r'
put module_config nul_bytes '\0\r\n\0\0\r\nS\0\r\n'

# ---- KELWEDIT.CFG
put editor_config valid '/bbs/igm/kelwick/\r\n'
put editor_config relative 'kelwick\\\r\n'
put editor_config empty ''
put editor_config blank_line '\r\n/second/line/\r\n'
put editor_config no_line_end '/bbs/igm/kelwick/'
put editor_config long_line "$(repeat /dir 60)\r\n"
put editor_config cr_only '/a/\r/b/\r'
put editor_config nul_bytes '/a\0b/\r\n'
put editor_config nul_after_the_directory '/bbs/igm/\0old/\r\n'
put editor_config escape_in_the_directory '/bbs/\033[2Jigm/\r\n'
put editor_config nul_past_the_setting "$(repeat /dir 20)\0\r\n"

# ---- 3RDPARTY.DAT (the program is /bbs/igm/kelwick/kelwick)
comments=';-=-=-=-= LORD'"'"'S INTERNAL 3RD PARTY SOFTWARE OPTION =-=-=-\r\n;(YES, TWO LINES ARE NEEDED FOR EACH APP)\r\n'
put module_list comments_only "$comments"
put module_list other_module "$comments"'/bbs/igm/other/other /N*\r\n`2Other Place\r\n'
put module_list installed "$comments"'/bbs/igm/kelwick/kelwick /N* /G/bbs/lord\r\n`!Kelwick'"'"'s House\r\n/bbs/igm/other/other\r\n`2Other\r\n'
put module_list twice '/BBS/IGM/KELWICK/KELWICK /N*\r\nname\r\n/bbs/igm/kelwick/kelwick /N*\r\nname\r\n'
put module_list entry_at_end 'other\r\n/bbs/igm/kelwick/kelwick /N*'
put module_list back_to_back '/bbs/igm/kelwick/kelwick\r\n/bbs/igm/kelwick/kelwick\r\n/bbs/igm/kelwick/kelwick\r\nlast\r\n'
put module_list no_line_end 'other module'
put module_list empty ''
put module_list lone_line_ends '\r\r\n\n\r\r\na\rb\n'
put module_list long_line "$(repeat x 3000)\r\n"
put module_list nul_bytes 'a\0b\r\n\0\r\n'

# ---- PLAYER.DAT of any length (236-byte records)
player() {
  record 236 '0:\x0cSir Fuzzalot' '21:\x0cCaller Fuzzy' '72:\x14\x00' '78:\x14\x00' \
    '82:\x05Stick' '109:\xe8\x03\x00\x00' '127:\x01\x00' '131:\x04Coat' "$@"
}
: >player_record/empty
player >player_record/one_record
{ player '221:\x01\x00'; player '0:\x04Wife' '162:\x05' '221:\x00\x00'; } >player_record/two_married
{ player '221:\x07\x00'; player '221:\xff\xff' '162:\x05'; } >player_record/married_past_end
player '0:\xffLong' '21:\xff' '82:\xff' '131:\xff' >player_record/long_lengths
head -c 235 player_record/one_record >player_record/one_short
{ player; printf 'x'; } >player_record/one_and_a_byte
head -c 236 /dev/zero | tr '\0' '\377' >player_record/all_ones

# ---- KELWPLAY.DAT of any length (109-byte records)
visitor() {
  record 109 '0:\x0cCaller Fuzzy' '51:\x05Fuzzy' '72:\x01' '73:\x01' '86:\x64\x00\x00\x00' "$@"
}
: >visitor_database/empty
visitor >visitor_database/one_record
{ visitor; visitor '0:\x06Second' '73:\xff'; visitor '0:\x0cCaller Fuzzy'; } >visitor_database/three_records
visitor '0:\xffLong' '51:\xff' >visitor_database/long_lengths
visitor '0:\x18Someone New To The House' >visitor_database/stranger_there
head -c 108 visitor_database/one_record >visitor_database/one_short
{ visitor; printf 'xyz'; } >visitor_database/partial_tail
printf '\xd0\x07\x01\x00\x01\x00' >visitor_database/date_today
printf '\xd0\x07\x01\x00\x02\x00' >visitor_database/date_tomorrow
printf '\xcf\x07\x0c\x00\x1f\x00' >visitor_database/date_yesterday
printf '\xd0\x07\x02\x00\x1e\x00' >visitor_database/date_impossible
printf '\xff\xff\xff\xff\xff\xff' >visitor_database/date_garbage
printf '\xff\xff\x01\x00\x01\x00' >visitor_database/date_year_wraps
head -c 109 /dev/zero | tr '\0' '\377' >visitor_database/all_ones

# ---- What consoles send a node (first byte: bits 0-5 the read size, 0 for
# one read; bits 6-7 the consoles less one). Frames: kind, 4-byte length,
# payload; attach 0x10, key 0x11, detach 0x12.
attach='\x10\x01\x00\x00\x00\x01'
watch_only='\x10\x01\x00\x00\x00\x00'
key_a='\x11\x03\x00\x00\x00a\x00\x00'
key_f5='\x11\x03\x00\x00\x00\x00\x3f\x00'
key_typed='\x11\x05\x00\x00\x00\x82\x00\x02\xc3\xa9'
detach='\x12\x00\x00\x00\x00'
put console_input attach_keys_detach "\x00${attach}${key_a}${key_f5}${key_typed}${detach}"
put console_input byte_by_byte "\x01${attach}${key_f5}${key_a}${key_a}"
put console_input watch_only "\x00${watch_only}${key_a}${key_f5}"
put console_input key_before_attach "\x00${key_a}${attach}"
put console_input second_attach "\x00${attach}${attach}${key_a}"
put console_input two_consoles "\x46${attach}${attach}${key_a}${key_f5}${detach}${key_a}"
put console_input four_consoles "\xc6${attach}${attach}${watch_only}${attach}${detach}${detach}"
put console_input unknown_kind "\x00${attach}\x63\x00\x00\x00\x00${key_a}"
put console_input too_long "\x00${attach}\x11\xff\xff\xff\x7f"
put console_input node_kinds "\x00${attach}\x02\x00\x00\x00\x00\x01\x00\x00\x00\x00"
put console_input short_key "\x00${attach}\x11\x02\x00\x00\x00a\x00"
put console_input typed_too_long "\x00${attach}\x11\x08\x00\x00\x00a\x00\x05abcde"
put console_input bad_flag "\x00\x10\x01\x00\x00\x00\x02${key_a}"
put console_input cut_header "\x00${attach}\x11\x03\x00"
put console_input many_keys "\x00${attach}$(repeat "$key_a" 200)"

# ---- The sysop's console: piece size, key count, keys, then the node's frames
hello='\x01\x37\x00\x00\x00\x02\x00\x00\x00\x92\x10\x00\x00\x0b\x00Test Caller\x0a\x00`\x25Sir Test\x39\x00\x00\x00\x07\x00Kitchen\x40\xec\x6d\x38\x00\x00\x00\x00\x00'
screen="\\x02\\xa3\\x0f\\x00\\x00$(repeat '\x20\x07' 2000)\\x06\\x02\\x01"
changes='\x03\x16\x00\x00\x00\x01\x00\x02\x06\x05\x20\x03\x73\x03\x74\x03\x65\x03\x77\x03\x0b\x02\x01\x01\x00\x00\x00'
notice='\x04\x24\x00\x00\x00\x22\x00The keys are with another console.'
put console_client watch_and_detach "\x07\x03a\x00\x1d$hello$screen$changes$notice"
put console_client whole_pieces "\x3f\x00$hello$screen$changes$notice"
put console_client screen_before_hello "\x01\x00$screen"
put console_client console_message "\x05\x00$hello\x10\x01\x00\x00\x00\x01"
put console_client cut_frame "\x02\x00$hello\x03\x16\x00\x00\x00\x01\x00\x02\x06"
put console_client huge_length "\x01\x00$hello\x03\xff\xff\xff\xff"
put console_client many_bells "\x09\x00$hello$screen\x03\x16\x00\x00\x00\x01\x00\x02\x06\x05\x20\x03\x73\x03\x74\x03\x65\x03\x77\x03\x0b\x02\x01\xff\xff\xff\xff"
put console_client run_off_the_screen "\x09\x00$hello\x03\x10\x00\x00\x00\x01\x00\x1a\x50\x02\x41\x07\x41\x07\x0b\x02\x01\x00\x00\x00\x00"
put console_client keys_before_hello "\x01\x20$(repeat 'k' 31)\x1d$hello$screen"
