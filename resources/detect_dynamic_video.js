// ZK_JAVASCRIPT_VERSION: 1.0;
// Reports each video and audio address of the page to the app, once.
(function () {
    if (!window.__zkReported) {
        window.__zkReported = {};
    }
    var reported = window.__zkReported;
    function report(src) {
        if (!src || reported[src]) {
            return;
        }
        reported[src] = true;
        var record = { src: src, title: document.title, page: location.href };
        var frame = document.createElement("iframe");
        frame.style.display = "none";
        frame.src = "zk-kv-callback:" + encodeURIComponent(JSON.stringify(record));
        document.documentElement.appendChild(frame);
        setTimeout(function () { frame.parentNode && frame.parentNode.removeChild(frame); }, 0);
    }
    function scan() {
        var elements = document.querySelectorAll("video, audio, source");
        for (var i = 0; i < elements.length; i++) {
            report(elements[i].currentSrc || elements[i].src);
        }
    }
    scan();
    if (window.MutationObserver && !window.__zkObserver) {
        window.__zkObserver = new MutationObserver(scan);
        window.__zkObserver.observe(document.documentElement, { childList: true, subtree: true });
    }
})();
