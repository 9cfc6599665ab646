" VANO scripts: *.scr in either case, or a first line #!... vano.
autocmd BufRead,BufNewFile *.scr,*.SCR setfiletype vano
autocmd BufRead,BufNewFile * if getline(1) =~# '^#!.*\<vano\>' | setfiletype vano | endif
