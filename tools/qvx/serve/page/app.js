"use strict";
// The page's behaviour: every answer comes from this service's /v1 routes.
(function () {
  const $ = (id) => document.getElementById(id);

  async function getJson(url) {
    const response = await fetch(url, { headers: { Accept: "application/json" } });
    return { ok: response.ok, body: await response.json() };
  }

  function debounce(fn, ms) {
    let timer = 0;
    return (...args) => { clearTimeout(timer); timer = setTimeout(() => fn(...args), ms); };
  }

  getJson("/healthz").then((r) => { $("data-date").textContent = "Data of " + r.body.data_date; });

  // The ZIP box answers once the text can be a ZIP code.
  let zipAsked = "";
  async function lookUpZip() {
    const text = $("zip").value.trim();
    const out = $("zip-answer");
    if (!/^\d{5}([- ]?\d{4})?$/.test(text)) { out.textContent = ""; out.className = ""; return; }
    zipAsked = text;
    const r = await getJson("/v1/zips/" + encodeURIComponent(text));
    if (zipAsked !== text) return;  // an older answer
    out.className = r.ok ? "" : "error";
    out.textContent = r.ok ? r.body.city + ", " + r.body.state : (r.body.reason || r.body.error);
  }
  $("zip").addEventListener("input", debounce(lookUpZip, 120));

  // The city box: suggestions as one types, chosen with the mouse or the keys.
  const city = $("city");
  const list = $("city-list");
  let active = -1;
  function showSuggestions(names) {
    list.replaceChildren(...names.map((name, i) => {
      const item = document.createElement("li");
      item.role = "option";
      item.id = "city-option-" + i;
      item.textContent = name;
      item.addEventListener("mousedown", (event) => { event.preventDefault(); choose(name); });
      return item;
    }));
    active = -1;
    list.hidden = names.length === 0;
    city.setAttribute("aria-expanded", String(!list.hidden));
  }
  function highlight(index) {
    const items = list.querySelectorAll("li");
    if (items.length === 0) return;
    active = (index + items.length) % items.length;
    items.forEach((item, i) => item.setAttribute("aria-selected", String(i === active)));
    city.setAttribute("aria-activedescendant", items[active].id);
    items[active].scrollIntoView({ block: "nearest" });
  }
  function choose(name) {
    city.value = name;
    showSuggestions([]);
    lookUpCity();
  }
  const suggest = debounce(async () => {
    const text = city.value.trim();
    if (text === "") { showSuggestions([]); return; }
    const state = $("state").value.trim();
    const r = await getJson("/v1/suggest?limit=8&q=" + encodeURIComponent(text) +
                            (state ? "&state=" + encodeURIComponent(state) : ""));
    if (city.value.trim() === text) showSuggestions(r.ok ? r.body.cities : []);
  }, 100);
  city.addEventListener("input", suggest);
  city.addEventListener("keydown", (event) => {
    const items = list.querySelectorAll("li");
    if (event.key === "ArrowDown") { highlight(active + 1); event.preventDefault(); }
    else if (event.key === "ArrowUp") { highlight(active - 1); event.preventDefault(); }
    else if (event.key === "Escape") showSuggestions([]);
    else if (event.key === "Enter") {
      if (active >= 0 && items[active]) choose(items[active].textContent); else lookUpCity();
      event.preventDefault();
    }
  });
  city.addEventListener("blur", () => showSuggestions([]));
  $("state").addEventListener("change", lookUpCity);

  async function lookUpCity() {
    const name = city.value.trim();
    const state = $("state").value.trim();
    const out = $("city-answer");
    if (name === "") { out.textContent = ""; return; }
    const r = state
      ? await getJson("/v1/cities?name=" + encodeURIComponent(name) + "&state=" + encodeURIComponent(state))
      : await getJson("/v1/cities/states?name=" + encodeURIComponent(name));
    out.className = r.ok ? "" : "error";
    if (!r.ok) {
      const meant = r.body.did_you_mean ? "; did you mean " + r.body.did_you_mean.join(" or ") + "?" : "";
      out.textContent = (r.body.reason || r.body.error) + meant;
    } else if (state) {
      out.textContent = r.body.city + ", " + r.body.state + ": " + r.body.zips.join(", ");
    } else {
      out.textContent = r.body.city + " is in " + r.body.states.join(", ") + " (give a state for its ZIP codes)";
    }
  }

  // The radius search: the ZIP codes within a distance, nearest first.
  $("near-form").addEventListener("submit", async (event) => {
    event.preventDefault();
    const out = $("near-answer");
    const r = await getJson("/v1/near?zip=" + encodeURIComponent($("near-zip").value.trim()) +
      "&radius=" + encodeURIComponent($("near-radius").value.trim()));
    out.className = r.ok ? "" : "error";
    out.textContent = r.ok
      ? r.body.zips.map((z) => z.zip + " (" + z.distance.toFixed(2) + " " + r.body.unit + ")").join(", ")
      : (r.body.reason || r.body.error);
  });

  // The list check.
  let listText = "";
  let listName = "list.csv";
  let rows = [];
  async function postCheck(query) {
    const response = await fetch("/v1/check" + query, { method: "POST", headers: { "Content-Type": "text/csv" }, body: listText });
    if (!response.ok) throw new Error((await response.json()).error);
    return response.text();
  }
  function renderRows() {
    const filter = $("verdict").value;
    const shown = rows.filter((row) => filter === "all" ? true
      : filter === "problems" ? row.status !== "ok" : row.status === filter);
    const body = $("check-table").tBodies[0];
    body.replaceChildren(...shown.map((row) => {
      const tr = document.createElement("tr");
      const cells = [row.line, row.zip ?? "", row.city ?? "", row.state ?? "", row.status, row.reason,
                     row.status === "fixable" ? row.city_expected + ", " + row.state_expected : row.suggestion];
      cells.forEach((text, i) => {
        const td = document.createElement("td");
        td.textContent = String(text);
        if (i === 4) td.className = row.status;
        tr.appendChild(td);
      });
      return tr;
    }));
    $("check-table").hidden = false;
  }
  $("list").addEventListener("change", async () => {
    const file = $("list").files[0];
    if (!file) return;
    listName = file.name;
    listText = await file.text();
    $("check-summary").className = "";
    $("check-summary").textContent = "Checking " + file.name + "…";
    try {
      const answer = await postCheck("");
      rows = answer.split("\n").filter((line) => line !== "").map((line) => JSON.parse(line));
    } catch (error) {
      $("check-summary").className = "error";
      $("check-summary").textContent = "Cannot check " + file.name + ": " + error.message;
      return;
    }
    const count = (verdict) => rows.filter((row) => row.status === verdict).length;
    $("check-summary").textContent = rows.length + " rows: " + count("ok") + " ok, " +
      count("fixable") + " fixable, " + count("invalid") + " invalid";
    $("check-tools").hidden = false;
    renderRows();
  });
  $("verdict").addEventListener("change", renderRows);

  async function download(query, suffix) {
    const text = await postCheck(query);
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/csv" }));
    link.download = listName.replace(/\.[^.]*$/, "") + suffix + ".csv";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
  $("download-checked").addEventListener("click", () => download("?format=csv", "-checked"));
  $("download-fixed").addEventListener("click", () => download("?format=csv&fix=1", "-fixed"));
})();
