# Texture decoders: one fuzzer per file kind.
cme_fuzzer(tga_decoder DEPS cme_textures)
cme_fuzzer(pic_decoder DEPS cme_textures)
cme_fuzzer(bmp_decoder DEPS cme_textures)
