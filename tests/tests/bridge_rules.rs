//! The bridge's decoder on the fixed output buffers of the bridge rule table
//! (`torvane-impl/core/tests/bridge_rules.cases`), which the engine's wire tests run
//! through the fuzz targets' copy of the rules: the bridge accepts exactly the buffers
//! the table accepts, so both copies of the rules agree.

#[test]
fn the_bridge_decodes_the_buffers_the_rules_accept() {
    let cases = torvane_bridge_rules::decoded_cases!();
    assert!(cases.len() > 40, "{} cases", cases.len());
    let wrong: Vec<String> = cases
        .iter()
        .filter(|(_, accept, accepted, _)| accept != accepted)
        .map(|(line, accept, _, decoded)| {
            let verdict = if *accept { "rejects" } else { "accepts" };
            format!("bridge_rules.cases:{line}: the bridge {verdict} it: {decoded}")
        })
        .collect();
    assert!(wrong.is_empty(), "\n{}", wrong.join("\n"));
}

/// What the bridge makes of accepted buffers: the tokens themselves, and the input's
/// literal where the buffer copies it.
#[test]
fn accepted_buffers_decode_to_their_tokens() {
    let cases = torvane_bridge_rules::decoded_cases!();
    let accepted: Vec<&str> = cases.iter().filter(|case| case.1).map(|case| case.3).collect();
    assert_eq!(accepted[..3], ["größe", "_", "r#match"]);
    assert!(accepted.contains(&"\"literal\""), "{accepted:?}");
}
