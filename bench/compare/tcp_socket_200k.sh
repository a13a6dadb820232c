#!/usr/bin/env bash
# The tcp_socket row with 200 KiB writes.
TCP_SOCKET_BYTES=204800 TCP_SOCKET_ROW=tcp_socket_200k exec bash "$(dirname "$0")/tcp_socket.sh"
