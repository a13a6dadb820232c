// Asio's and Beast's own code, compiled once for the whole program instead of in every file that
// includes them (their separate-compilation switches come with the lumora_asio target).

#include <boost/asio/impl/src.hpp>
#include <boost/beast/src.hpp>
