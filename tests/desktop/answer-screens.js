// Run in the control view after each load: answers the screen by clicking
// its first button that says yes, and tells nothing else.
(function () {
  var answers = ["OK", "Yes"];
  var controls = document.querySelectorAll("a, button, input[type=button], input[type=submit]");
  for (var i = 0; i < controls.length; i++) {
    var text = (controls[i].textContent || controls[i].value || "").trim();
    if (answers.indexOf(text) >= 0) {
      controls[i].click();
      return "clicked " + text;
    }
  }
  return "nothing to answer";
})();
