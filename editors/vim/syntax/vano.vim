" Vim syntax file
" Language: VANO scripts
" Filenames: *.scr, or a first line #!/usr/bin/env vano
"
" » « are also matched as ¯ ®: the bytes 175 and 174 of a code page 437
" script, which Vim reads as Latin-1.
scriptencoding utf-8

if exists('b:current_syntax')
  finish
endif

syn case match

" Substitution: references, character codes, built-in names, inline
" functions and the file picker's forms.
syn match vanoEscape "%%\|\~\~"
syn match vanoReference "%[A-Za-z0-9]\+\%((\%([RLC]\d\+\|[#@.,]\+\))\)\="
syn match vanoCharCode "\~\d\{1,3}"
syn match vanoBuiltin "{\%(date\|time\|script\|home\|X\|Y\)}"
syn match vanoFunction "\c@\%(CPY\|DEL\|INS\|LEN\|POS\|PAD\|TRIM\|MATH\|DAY\|DATE\|DTST\|TIME\|TMST\)\ze("
syn match vanoPicker "\$[PFE]\%(([^)]*)\)\="
syn cluster vanoSubstitution contains=vanoEscape,vanoReference,vanoCharCode,vanoBuiltin,vanoFunction,vanoPicker

" Mark-up between » and «, and the display-code lines that begin with ".".
syn match vanoCode "[^ \t»«¯®%~@{$]\+" contained
syn match vanoMarkup "[»«¯®]" contained
syn match vanoMarkupRegion "[»¯][^«®]*[«®]\=" contains=vanoMarkup,@vanoSubstitution,vanoCode
syn match vanoDirectiveDot "^\." contained
syn match vanoDirective "^\..*$" contains=vanoDirectiveDot,@vanoSubstitution,vanoCode

" Command lines: the command word, strings, the words of conditions, and
" the command after an inline condition.
syn match vanoCommand "^/\zs[A-Za-z0-9_$#&!-]\+" contained
syn match vanoCommand ")\s\+/\zs[A-Za-z0-9_$#&!-]\+" contained
syn match vanoString +"[^"]*"\=+ contained contains=@vanoSubstitution
syn case ignore
syn keyword vanoOperator contained EQ NE LT GT LE GE AND OR NOT
syn case match
syn match vanoCommandLine "^/.*$" contains=vanoCommand,vanoString,vanoOperator,vanoMarkupRegion,@vanoSubstitution

" Whole lines: labels, comments and the host's interpreter line.
syn match vanoLabel "^:.*$"
syn match vanoComment "^\*.*$"
syn match vanoShebang "\%1l^#!.*$"

hi def link vanoComment Comment
hi def link vanoShebang PreProc
hi def link vanoLabel Label
hi def link vanoCommand Statement
hi def link vanoOperator Operator
hi def link vanoString String
hi def link vanoReference Identifier
hi def link vanoEscape SpecialChar
hi def link vanoCharCode SpecialChar
hi def link vanoBuiltin Constant
hi def link vanoFunction Function
hi def link vanoPicker Special
hi def link vanoMarkup Delimiter
hi def link vanoDirectiveDot Delimiter
hi def link vanoCode Type

let b:current_syntax = 'vano'
