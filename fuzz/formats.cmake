cme_fuzzer(model_reader DEPS cme_xsi)
cme_fuzzer(x_reader DEPS cme_directx)
