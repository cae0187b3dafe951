import "./grammar-a-0c1d2e3f.js";
document.getElementById("root").textContent = "ready";
