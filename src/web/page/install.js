// The page on a web host, installed and working offline: its manifest and
// the service worker beside it. Opened from disk the page needs neither,
// and asks for no other file.
"use strict";

(() => {
  if (location.protocol !== "https:" && location.protocol !== "http:") return;
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = "varo.webmanifest";
  document.head.appendChild(manifest);
  // A service worker needs a secure host (https, or this machine); elsewhere
  // the page works as it did, online.
  if (window.isSecureContext && "serviceWorker" in navigator) navigator.serviceWorker.register("varo-sw.js").catch(() => {});
})();
