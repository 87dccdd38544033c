// The front end as web/build.js packed it.
#ifdef __ELF__
  .section .note.GNU-stack, "", @progbits
  .section .rodata
#else
  .section .rdata, "dr"
#endif
  .globl mirn_embedded_pack
  .balign 8
mirn_embedded_pack:
  .incbin PACK_FILE
