# cmake -DFROM=<gallery> -DTO=<manual images> -DPICTURES=<names> -P CopyPictures.cmake
file(MAKE_DIRECTORY ${TO})
foreach(name IN LISTS PICTURES)
  if(NOT EXISTS ${FROM}/${name}.png)
    message(FATAL_ERROR "the window gallery took no picture ${name}.png, which the manual shows")
  endif()
  file(COPY_FILE ${FROM}/${name}.png ${TO}/${name}.png ONLY_IF_DIFFERENT)
endforeach()
