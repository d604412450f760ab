# Texture decoders: one fuzzer per file kind.
cme_fuzzer(tga_decoder DEPS cme_materials)
cme_fuzzer(pic_decoder DEPS cme_materials)
cme_fuzzer(bmp_decoder DEPS cme_materials)
