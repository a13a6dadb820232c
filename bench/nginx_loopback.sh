# Sourced by the file-serving comparisons (never run): starts Debian's nginx on a free loopback
# port with a private configuration, serving the folder given, and waits until it answers.
#   start_nginx ROOT WORK      serves ROOT, keeps its files in WORK; sets $nginx_port, $nginx_pid
#   stop_nginx
nginx_pid=""

start_nginx() {
    local root=$1 work=$2
    mkdir -p "$work"
    nginx_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
error_log $work/error.log;
pid $work/nginx.pid;
events { worker_connections 256; }
http {
    access_log off;
    sendfile on;
    client_body_temp_path $work;
    proxy_temp_path $work;
    fastcgi_temp_path $work;
    uwsgi_temp_path $work;
    scgi_temp_path $work;
    server {
        listen 127.0.0.1:$nginx_port;
        root $root;
    }
}
CONF
    ${NGINX_LAUNCH:-} nginx -c "$work/nginx.conf" -p "$work" &
    nginx_pid=$!
    for _ in $(seq 50); do
        curl -s -o /dev/null "http://127.0.0.1:$nginx_port/" && return 0
        sleep 0.1
    done
    echo "nginx did not answer" >&2
    return 1
}

stop_nginx() {
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
}
