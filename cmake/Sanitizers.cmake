# KMR_SANITIZE applies one sanitizer set to every target of the build tree.
if(KMR_SANITIZE)
  set(_kmr_san_flags -fsanitize=${KMR_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${_kmr_san_flags})
  add_link_options(${_kmr_san_flags})
endif()
