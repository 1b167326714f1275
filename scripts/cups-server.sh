#!/usr/bin/env bash
# A throwaway CUPS scheduler for the tests: its own configuration, spool and
# logs under DIR, listening only on DIR/cups.sock, with two queues:
#   Quillmark-File      prints to DIR/out/Quillmark-File.pdf (a file device;
#                       the PDF goes through unchanged, so tests read what the
#                       program submitted, page sizes and all)
#   Quillmark-Disabled  stopped: every job sent to it is held back as the
#                       printing system does for a printer that is out of order
#   scripts/cups-server.sh start DIR   prints the socket to use as CUPS_SERVER
#   scripts/cups-server.sh stop DIR
set -euo pipefail

action=${1:?start or stop}
dir=${2:?server directory}

case "$action" in
start)
    rm -rf "$dir"
    mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log,out}
    dir=$(cd "$dir" && pwd)
    # cupsd runs its filters and the file device as User: that user must be
    # able to write the output folder, or jobs "complete" with no file.
    # As root it drops to lp for them (and root stays the admin group); as
    # anyone else everything runs as that user.
    runas="SystemGroup $(id -gn)"
    if [ "$(id -u)" = 0 ]; then
        runas=$'User lp\nGroup lp\nSystemGroup root'
        chown -R lp:lp "$dir/spool" "$dir/cache" "$dir/state" "$dir/out"
        chmod 0777 "$dir/out"
    fi
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
$runas
FileDevice Yes
ConfigFilePerm 0644
LogFilePerm 0644
CONF
    cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel debug
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
DefaultEncryption Never
PreserveJobHistory Yes
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    : >"$dir/etc/printers.conf"
    : >"$dir/etc/classes.conf"
    # The queues' only filter: copies the PDF as it came. It is needed: cupsd
    # opens a file device only as the output of the job's last filter, and it
    # drops pass-through ("-") filters, so a raw queue or one whose driver
    # takes PDF unchanged runs no process at all here (no filters are
    # installed), never opens the file, and still reports the job completed.
    cat >"$dir/etc/quillmark-copy" <<'FILTER'
#!/bin/sh
# argv: job user title copies options [file]
if [ -n "${6:-}" ]; then exec cat -- "$6"; fi
exec cat
FILTER
    chmod 0755 "$dir/etc/quillmark-copy"
    # A printer that takes PDF and lists A4 and the half-height continuous
    # form (not the third-height one, so a test sees the missing-size warning).
    cat >"$dir/etc/quillmark-file.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QMFILE.PPD"
*Manufacturer: "Quillmark"
*Product: "(Quillmark test printer)"
*ModelName: "Quillmark test printer"
*ShortNickName: "Quillmark test printer"
*NickName: "Quillmark test printer, PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 @FILTER@"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Form241x139.7mm/241x139.7mm: "<</PageSize[683 396]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Form241x139.7mm/241x139.7mm: "<</PageSize[683 396]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Form241x139.7mm/241x139.7mm: "0 0 683 396"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Form241x139.7mm/241x139.7mm: "683 396"
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
PPD
    sed -i "s|@FILTER@|$dir/etc/quillmark-copy|" "$dir/etc/quillmark-file.ppd"
    # cupsd refuses to start as root with files others may change under it.
    [ "$(id -u)" = 0 ] && chown -R root "$dir/etc" && chmod 0755 "$dir/etc"
    setsid /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
        </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    for _ in $(seq 100); do
        [ -S "$dir/cups.sock" ] && break
        sleep 0.1
    done
    [ -S "$dir/cups.sock" ] || { cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null; exit 1; }
    export CUPS_SERVER="$dir/cups.sock"
    lpadmin -p Quillmark-File -E -v "file://$dir/out/Quillmark-File.pdf" -P "$dir/etc/quillmark-file.ppd"
    lpadmin -p Quillmark-Disabled -E -v "file://$dir/out/Quillmark-Disabled.pdf" -P "$dir/etc/quillmark-file.ppd"
    cupsdisable -r "测试：打印机已停用" Quillmark-Disabled
    echo "$dir/cups.sock"
    ;;
stop)
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
