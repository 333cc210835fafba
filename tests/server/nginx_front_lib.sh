# vornlisk-server behind nginx as its TLS front, as packaging/nginx-vornlisk.conf
# sets it up, all on loopback in a folder of the test's own: a self-signed
# certificate for localhost and 127.0.0.1 made here, nginx unprivileged with
# its own prefix, the server with --trusted-proxy 127.0.0.1.
# Sourced; needs $work (a scratch folder) and the pids array, which the
# caller's trap ends. Sets nginx_port, server_port, certificate.
#   start_nginx_front SERVER_BINARY [SERVER OPTIONS...]
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_nginx_front() {
    local server_binary="$1"
    shift
    local front="$work/nginx"
    mkdir -p "$front/logs" "$front/temp"
    certificate="$front/certificate.pem"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
        -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
        -keyout "$front/key.pem" -out "$certificate" 2>"$front/openssl.err" ||
        { cat "$front/openssl.err" >&2; return 1; }

    "$server_binary" --listen 127.0.0.1:0 --trusted-proxy 127.0.0.1 "$@" 2>"$work/server.log" &
    pids+=($!)
    for _ in $(seq 300); do
        server_port=$(grep -o 'listening on 127.0.0.1 port [0-9]*' "$work/server.log" | grep -o '[0-9]*$' || true)
        [[ -n $server_port ]] && break
        sleep 0.05
    done
    [[ -n $server_port ]] || { cat "$work/server.log" >&2; return 1; }

    nginx_port=$(free_port)
    # The shipped site file, on the test's port, certificate and server.
    sed -e "s|listen 443 ssl;|listen 127.0.0.1:$nginx_port ssl;|" -e '/listen \[::\]:443/d' \
        -e "s|ssl_certificate .*;|ssl_certificate $certificate;|" \
        -e "s|ssl_certificate_key .*;|ssl_certificate_key $front/key.pem;|" \
        -e "s|127.0.0.1:8027|127.0.0.1:$server_port|" \
        "$source_dir/packaging/nginx-vornlisk.conf" >"$front/vornlisk.conf"
    local user_line=""
    ((EUID == 0)) && user_line="user root;"
    cat >"$front/nginx.conf" <<CONF
$user_line
worker_processes 1;
pid $front/nginx.pid;
error_log $front/logs/error.log;
events { worker_connections 256; }
http {
    access_log $front/logs/access.log;
    client_body_temp_path $front/temp/body;
    proxy_temp_path $front/temp/proxy;
    fastcgi_temp_path $front/temp/fastcgi;
    uwsgi_temp_path $front/temp/uwsgi;
    scgi_temp_path $front/temp/scgi;
    include $front/vornlisk.conf;
}
CONF
    nginx -p "$front" -e "$front/logs/error.log" -c "$front/nginx.conf" -g 'daemon off;' 2>"$front/nginx.err" &
    pids+=($!)
    for _ in $(seq 300); do
        if (echo >"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null; then return 0; fi
        sleep 0.05
    done
    cat "$front/nginx.err" "$front/logs/error.log" >&2
    return 1
}
